/*
 * Brings a physical table into line with its stored definition by comparing two column lists, one
 * from the definition tables and one from Firebird's own catalogue. Both are written with the same
 * type texts, so a plain comparison tells whether a column must change. Everything is read and
 * checked before the first alteration, so an invalid name or type code raises while the table is
 * still untouched.
 */
#include "host/table_definition.h"

#include <algorithm>
#include <vector>

#include "host/datasource/firebird_statement.h"
#include "host/script/key_column_cache.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/entry/host_interfaces.h"
#include "server/common/runtime/sql_identifier.h"

namespace kuv {
namespace {

struct TColumn {
  std::string Name;  // upper case, as Firebird keeps unquoted names
  std::string Type;  // as a column definition writes it
};

// The order by fixes the column order of a newly created table.
constexpr const char* kStoredDefinition =
    "select f.name, f.datatype, f.datasize from kuvsys_table_fields f "
    "join kuvsys_tables t on t.kuvsys_table = f.kuvsys_table where t.name = ? order by f.kuvsys_table_field";

// System names may come padded with blanks, hence the trim; the coalesce calls let the numbers be
// read without null checks.
constexpr const char* kPhysicalColumns =
    "select trim(rf.rdb$field_name), f.rdb$field_type, coalesce(f.rdb$field_sub_type, 0), "
    "coalesce(f.rdb$field_scale, 0), coalesce(f.rdb$field_precision, 0), coalesce(f.rdb$character_length, 0) "
    "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
    "where rf.rdb$relation_name = ? order by rf.rdb$field_position";

// Names are pasted into the statements as text, since a parameter cannot stand for a table or
// column, so each must pass as an identifier first.
std::string Checked(const std::string& name, std::string_view what) {
  if (!IsSqlIdentifier(name)) throw Exception(std::string(what) + name);
  return UpperCaseAscii(name);
}

std::vector<std::vector<Variant>> Rows(TFirebirdConnection& connection, const char* sql, const std::string& key) {
  std::vector<std::vector<Variant>> rows;
  TFirebirdStatement statement(connection, sql);
  statement.Run({Variant(key)}, [&](std::vector<Variant>& row) {
    rows.push_back(row);
    return true;
  });
  return rows;
}

// The type of a column as the system tables keep it (RDB$FIELDS), written as
// ColumnTypeOfCode writes it.
std::string StoredColumnType(int type, int subType, int scale, int precision, int length) {
  // Firebird keeps numeric columns as scaled integers with a negative scale. A bigint with
  // precision 18 and scale -4 gives numeric(18,4), the text that code 7 gives; without this test
  // it would read as bigint and be retyped on every run.
  if ((type == 7 || type == 8 || type == 16) && scale < 0)
    return "numeric(" + std::to_string(precision) + "," + std::to_string(-scale) + ")";
  switch (type) {
    case 7: return "smallint";
    case 8: return "integer";
    case 16: return "bigint";
    case 10: return "float";
    case 27: return "double precision";
    case 12: return "date";
    case 13: return "time";
    case 35: return "timestamp";
    case 23: return "boolean";
    case 14: return "char(" + std::to_string(length) + ")";
    case 37: return "varchar(" + std::to_string(length) + ")";
    case 261: return subType == 1 ? "blob sub_type text" : "blob";
    // Such a text matches no wanted type, so the column will be retyped.
    default: return "type " + std::to_string(type);
  }
}

std::vector<TColumn> DefinedColumns(TFirebirdConnection& connection, const std::string& table) {
  std::vector<TColumn> columns;
  // A null size counts as 0, which for code 1 means a text blob.
  for (const auto& row : Rows(connection, kStoredDefinition, table))
    columns.push_back({Checked(row[0].ToString(), "Nome de campo inválido: "_w),
                       ColumnTypeOfCode(row[1].ToInt(), row[2].IsNull() ? 0 : row[2].ToInt())});
  // Also raised when the table has no stored definition at all, so a mistyped name cannot lead to
  // dropping columns.
  if (columns.empty()) throw Exception(std::string("Definição de tabela sem campos: "_w) + table);
  return columns;
}

// An empty list is no error here: the caller takes it to mean that the table does not exist yet.
std::vector<TColumn> PhysicalColumns(TFirebirdConnection& connection, const std::string& table) {
  std::vector<TColumn> columns;
  for (const auto& row : Rows(connection, kPhysicalColumns, table))
    columns.push_back({row[0].ToString(), StoredColumnType(row[1].ToInt(), row[2].ToInt(), row[3].ToInt(),
                                                           row[4].ToInt(), row[5].ToInt())});
  return columns;
}

// The pointer leads into the given vector and holds only while that is unchanged. Names are
// compared exactly, which works because the wanted ones were put in upper case.
const TColumn* Find(const std::vector<TColumn>& columns, const std::string& name) {
  auto it = std::find_if(columns.begin(), columns.end(), [&](const TColumn& c) { return c.Name == name; });
  return it == columns.end() ? nullptr : &*it;
}

bool IsBlob(const std::string& type) { return type.rfind("blob", 0) == 0; }

// Retypes in place where Firebird converts the values; otherwise (blobs,
// conversions it refuses) the column is made again, empty.
void Retype(TFirebirdConnection& connection, const std::string& table, const TColumn& from, const TColumn& to) {
  const std::string alter = "alter table " + table + " ";
  // Going from varchar(20) to varchar(40) is tried in place; going from varchar(20) to a text blob
  // goes straight to drop and add, which loses the values.
  if (!IsBlob(from.Type) && !IsBlob(to.Type)) {
    try {
      // The attempt has its own scope, left without Commit when the statement fails, before the
      // column is made again.
      TTransactionScope attempt(connection);
      connection.ExecuteImmediate(alter + "alter column " + to.Name + " type " + to.Type);
      attempt.Commit();
      return;
    } catch (const Exception&) {
      // made again below
    }
  }
  connection.ExecuteImmediate(alter + "drop " + to.Name);
  connection.ExecuteImmediate(alter + "add " + to.Name + " " + to.Type);
}

}  // namespace

std::string ColumnTypeOfCode(int32_t code, int32_t size) {
  switch (code) {
    case 1:
      // A negative size leaves the switch and raises the same error as an unknown code.
      if (size < 0) break;
      return size == 0 ? "blob sub_type text" : "varchar(" + std::to_string(size) + ")";
    case 3: return "integer";
    case 5: return "boolean";
    case 6: return "double precision";
    case 7: return "numeric(18,4)";
    case 9: return "date";
    case 10: return "time";
    case 11: return "timestamp";
    case 15: return "blob";
    case 16: return "blob sub_type text";
    default: break;
  }
  throw Exception(UnsupportedFieldTypeText(code));
}

void ApplyTableDefinition(TFirebirdConnection& connection, const std::string& table) {
  const std::string name = Checked(table, "Nome de tabela inválido: "_w);
  const std::vector<TColumn> wanted = DefinedColumns(connection, table);
  const std::vector<TColumn> present = PhysicalColumns(connection, name);
  // Key columns remembered for this table may no longer hold once it is altered.
  TKeyColumnCache::Instance().Forget(connection.Location(), UpperCaseAscii(name));
  if (present.empty()) {
    std::string columns;
    for (const TColumn& c : wanted) columns += (columns.empty() ? "" : ", ") + c.Name + " " + c.Type;
    connection.ExecuteImmediate("create table " + name + " (" + columns + ")");
    return;
  }
  // Added before any is dropped: a table never loses its last column.
  for (const TColumn& c : wanted) {
    // Looks in the list read at the start, which the statements run in this loop do not change.
    const TColumn* old = Find(present, c.Name);
    if (!old) connection.ExecuteImmediate("alter table " + name + " add " + c.Name + " " + c.Type);
    else if (!AnsiSameText(old->Type, c.Type)) Retype(connection, name, *old, c);
  }
  // Columns already retyped keep their names in the wanted list, so this drops only those the
  // definition no longer has.
  for (const TColumn& c : present)
    if (!Find(wanted, c.Name)) connection.ExecuteImmediate("alter table " + name + " drop " + c.Name);
}

}  // namespace kuv
