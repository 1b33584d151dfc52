#include "host/script/conformed_rows.h"

#include "platform/text/ansi_case.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

TConformedRows::TConformedRows(const std::string& method, const std::vector<std::string>& columns)
    : rows_(std::make_unique<TkuvRecordset>()) {
  rows_->SetResultDefinitions(true);
  rows_->SetDefinitionName(method);
  for (int32_t i = 0; i < rows_->FieldCount(); ++i) {
    const std::string& name = rows_->FieldDef(i).Name();
    int32_t column = -1;
    for (size_t c = 0; c < columns.size() && column < 0; ++c)
      if (AnsiSameText(columns[c], name)) column = static_cast<int32_t>(c);
    columns_.push_back(column);
  }
}

TConformedRows::~TConformedRows() = default;

bool TConformedRows::Defined() const { return rows_->FieldCount() > 0; }

void TConformedRows::Append(std::span<const Variant> row) {
  rows_->Append();
  for (int32_t i = 0; i < rows_->FieldCount(); ++i)
    if (int32_t column = columns_[static_cast<size_t>(i)]; column >= 0)
      rows_->SetFieldFromVariant(i, row[static_cast<size_t>(column)]);
  rows_->PostNew();
}

std::unique_ptr<TkuvRecordset> TConformedRows::Take() {
  rows_->First();
  return std::move(rows_);
}

std::unique_ptr<TkuvRecordset> ConformToResultDefinitions(TkuvRecordset& rows, const std::string& method) {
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
