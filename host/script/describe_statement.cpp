#include "host/script/describe_statement.h"

#include "host/datasource/firebird_types.h"
#include "host/script/script_errors.h"
#include "host/script/sql_statement.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/runtime/sql_identifier.h"
#include "server/common/entry/host_interfaces.h"

namespace kuv {

namespace {

constexpr const char* kObjects =
    "select trim(rdb$relation_name) as NAME from rdb$relations "
    "where coalesce(rdb$system_flag, 0) = 0 order by 1";

constexpr const char* kColumns =
    "select trim(rf.rdb$field_name), f.rdb$field_type, f.rdb$field_sub_type, f.rdb$field_scale, "
    "coalesce(f.rdb$character_length, 0), cast(rf.rdb$description as varchar(4000)) "
    "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
    "where rf.rdb$relation_name = ? order by rf.rdb$field_position";

std::vector<Variant> ColumnRow(const std::vector<Variant>& stored) {
  // Null sub-types and scales (empty values in a recordset) read as 0.
  TDbFieldType type = DbFieldTypeOfSql(SqlTypeOfStoredType(stored[1].ToInt()), stored[2].ToInt(), stored[3].ToInt(),
                                       static_cast<unsigned>(stored[4].ToInt()));
  return {stored[0], type.Type, type.Size, stored[5], true, type.Decimals};
}

}  // namespace

TScriptRows TDescribeObjects::Execute(TScriptRun& run) const { return QueryRows(run, kObjects, {}); }

TDescribeTable::TDescribeTable(std::string source, std::string table)
    : TScriptStatement(std::move(source)), table_(std::move(table)) {
  if (!IsSqlIdentifier(table_)) throw EScriptError(std::string("Nome de tabela inválido: "_w) + table_);
}

TScriptRows TDescribeTable::Execute(TScriptRun& run) const {
  TScriptRows stored = QueryRows(run, kColumns, {UpperCaseAscii(table_)});
  TkuvRecordset& columns = stored->Recordset();
  if (columns.RecordCount() == 0) throw Exception(std::string("Tabela não encontrada: "_w) + table_);
  TScriptRows described = NewScriptRows({{"NAME", kuvftString, static_cast<int32_t>(kMaxSqlIdentifier)},
                                          {"TYPE", kuvftInteger, 0},
                                          {"SIZE", kuvftInteger, 0},
                                          {"DESCRIPTION", kuvftString, stored->FieldSize(5)},
                                          {"VISIBLE", kuvftBoolean, 0},
                                          {"DECIMALS", kuvftInteger, 0}});
  std::vector<Variant> storedRow(6);
  for (int32_t row = 0; row < columns.RecordCount(); ++row) {
    columns.GoTo(row);
    for (int32_t i = 0; i < 6; ++i) storedRow[static_cast<size_t>(i)] = columns.GetValueByIndex(i);
    described->Recordset().AppendValues(ColumnRow(storedRow));
  }
  return described;
}

}  // namespace kuv
