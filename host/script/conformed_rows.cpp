#include "host/script/conformed_rows.h"

#include "server/common/defs/symbol_def.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

TConformedRows::TConformedRows(const std::string& method, const std::vector<std::string>& columns)
    : rows_(AnswerRowsFor(method, columns)) {}

TConformedRows::~TConformedRows() = default;

bool TConformedRows::Defined() const { return rows_->Recordset().FieldCount() > 0; }

void TConformedRows::Append(std::span<const Variant> row) {
  TkuvRecordset& rows = rows_->Recordset();
  rows.Append();
  const std::vector<int32_t>& columns = rows_->Columns();
  for (int32_t i = 0; i < rows.FieldCount(); ++i)
    if (int32_t column = columns[static_cast<size_t>(i)]; column >= 0)
      rows.SetFieldFromVariant(i, row[static_cast<size_t>(column)]);
  rows.PostNew();
}

TScriptRows TConformedRows::Take() {
  rows_->Recordset().First();
  TScriptRows rows(rows_);
  rows_ = {};
  return rows;
}

TScriptRows ConformToResultDefinitions(TkuvRecordset& rows, const std::string& method) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < rows.FieldCount(); ++i) names.push_back(rows.FieldDef(i).Name());
  TConformedRows result(method, names);
  // An interface that defines no result field leaves the script's columns.
  if (!result.Defined()) return nullptr;
  std::vector<Variant> row(names.size());
  for (rows.First(); !rows.Eof(); rows.Next()) {
    for (int32_t column : result.Columns())
      if (column >= 0)
        row[static_cast<size_t>(column)] = rows.IsNull(column) ? Variant::Null() : rows.GetValueByIndex(column);
    result.Append(row);
  }
  return result.Take();
}

}  // namespace kuv
