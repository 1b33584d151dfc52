/*
 * Collects what a method answers, as one whole rowset or as rows of named values, and turns the
 * named values into a rowset on request. Writes go to the last row, and a whole rowset takes
 * precedence over the named rows. The conversion makes two passes: the first settles the columns
 * over all rows, the second fills records of those columns.
 */
#include "host/host_output.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

#include "host/host_transactions.h"
#include "host/script/script_rows.h"
#include "platform/values/stored_value.h"
#include "server/common/defs/field_type.h"
#include "platform/text/ansi_case.h"

namespace kuv {

THostValues& THostOutput::CurrentRow() {
  // The first value needs no NewRow before it.
  if (rows_.empty()) rows_.emplace_back();
  return rows_.back();
}

std::vector<THostValues> THostOutput::Rows() const {
  std::vector<THostValues> rows;
  std::copy_if(rows_.begin(), rows_.end(), std::back_inserter(rows), [](const THostValues& r) { return !r.empty(); });
  return rows;
}

void THostOutput::SetResult(IkuvData* rows) {
  // Null rows clear an earlier result, so the named rows count again.
  IntfPtr<IkuvCommand> command = rows ? Supports<IkuvCommand>(rows) : IntfPtr<IkuvCommand>();
  result_ = command ? command->Result() : IntfPtr<IkuvData>(rows);
}

void THostOutput::SetValueByIndex(int32_t index, const Variant& value) {
  // The lookup happens once, even if it finds no names; a SetResultMethod after it has no effect.
  if (!field_names_) field_names_ = ResultFieldNames(result_method_);
  // With three field names, index 1 sets the second field, adding it if the row lacks it. Index 3
  // falls through to the row's own positions and can only overwrite a fourth value already there.
  if (index >= 0 && index < static_cast<int32_t>(field_names_->size())) return SetValue((*field_names_)[index], value);
  auto& row = CurrentRow();
  if (index < 0 || index >= static_cast<int32_t>(row.size()))
    throw Exception("Result value index out of range: " + std::to_string(index));
  row[index].second = value;
}

void THostOutput::SetValue(const std::string& name, const Variant& value) {
  auto& row = CurrentRow();
  // A repeated name overwrites the value but keeps the first spelling and position.
  for (auto& [n, v] : row)
    if (AnsiSameText(n, name)) {
      v = value;
      return;
    }
  row.emplace_back(name, value);
}

void THostOutput::SetNestedRowset(const std::string& field, IkuvData* rows) {
  SetValue(field, Variant(IntfPtr<IInterface>(rows)));
}

namespace {

Variant FieldOfRow(const THostValues& row, const std::string& field) {
  for (const auto& [name, value] : row)
    if (AnsiSameText(name, field)) return value;
  return Variant::Null();
}

}  // namespace

void THostOutput::RowsWritten(const std::string& field) {
  std::stable_sort(rows_.begin(), rows_.end(), [&](const THostValues& a, const THostValues& b) {
    const Variant x = FieldOfRow(a, field), y = FieldOfRow(b, field);
    const bool xMissing = x.IsNull() || x.IsEmpty(), yMissing = y.IsNull() || y.IsEmpty();
    // Two rows without the value compare as equal, which the sort needs for a consistent order and
    // which keeps them as written.
    if (xMissing || yMissing) return xMissing && !yMissing;
    return x < y;
  });
}

namespace {

// The field type code that holds a value.
int32_t FieldTypeOf(const Variant& v) {
  if (v.IsInterface()) return v.Query<IkuvData>() ? static_cast<int32_t>(TFieldType::ftDataSet) : kuvftBlob;
  switch (v.VarType()) {
    case varBoolean: return kuvftBoolean;
    case varDate: return kuvftDateTime;
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: return kuvftInteger;
    case varLongWord: case varInt64: case varSingle: case varDouble: case varCurrency: return kuvftFloat;
    default: return kuvftString;
  }
}

// A text value is looked at where it lies: a report's output can be megabytes.
void WidenColumnFor(TScriptColumn& column, const Variant& value) {
  if (value.IsNull() || value.IsEmpty()) return;
  // String of size 1 is how ResultColumns starts a column. Null, "abc", "hello" in turn leave it
  // untouched, then make it a string of size 3, then 5.
  if (column.Size == 1 && column.Type == kuvftString) column.Type = FieldTypeOf(value);
  if (column.Type != kuvftString) return;
  std::string converted;
  // The view may point into converted, which is therefore declared outside this expression.
  const std::string_view text = value.IsText() ? value.RawText() : std::string_view(converted = value.ToString());
  // Bytes with a NUL (a file's chunk) travel whole only in a long field.
  if (text.find('\0') != std::string_view::npos) column.Type = kuvftBlob;
  else column.Size = std::max<int32_t>(column.Size, static_cast<int32_t>(text.size()));
}

}  // namespace

// The rows are read where they are, and only stream values are read into
// bytes: every copy of a large value (a report's pages) adds to the host's peak.
std::vector<TScriptColumn> THostOutput::ResultColumns() const {
  std::vector<TScriptColumn> columns;
  for (const auto& row : rows_)
    for (const auto& [name, value] : row) {
      auto it = std::find_if(columns.begin(), columns.end(), [&](const TScriptColumn& c) { return AnsiSameText(c.Name, name); });
      // Inserting can move the columns in memory, so the iterator is taken from insert's result.
      if (it == columns.end()) it = columns.insert(columns.end(), TScriptColumn{name, kuvftString, 1});
      WidenColumnFor(*it, value);
    }
  return columns;
}

namespace {

// Appends the named values' rows; values that are not const are let go as
// their records take them.
template <class TValueRows>
void AppendValueRows(TValueRows& values, TkuvRecordsetData& rows) {
  for (auto& row : values) {
    // A NewRow that received no values yields no record.
    if (row.empty()) continue;
    rows.Append();
    for (auto& [name, value] : row) {
      if (value.IsInterface()) rows.SetField(name, StoredValue(value));
      else rows.SetField(name, value);
      // Decided at compile time: AppendResultRows is const and passes const rows, which stay
      // whole, while TakeResultRows passes them writable and empties each value.
      if constexpr (!std::is_const_v<TValueRows>) value = Variant();
    }
    rows.Post();
  }
}

}  // namespace

void THostOutput::AppendResultRows(TkuvRecordsetData& rows) const { AppendValueRows(rows_, rows); }

TScriptRows THostOutput::NewResultRows() const {
  std::vector<TScriptColumn> columns = ResultColumns();
  // Without any named value there are no columns, and the null returned here becomes the callers'
  // null result.
  return columns.empty() ? TScriptRows() : NewScriptRows(columns);
}

IntfPtr<IkuvData> THostOutput::ResultRows() const {
  if (result_) return result_;
  TScriptRows rows = NewResultRows();
  if (rows) AppendResultRows(*rows);
  return IntfPtr<IkuvData>(rows.get());
}

IntfPtr<IkuvData> THostOutput::TakeResultRows() {
  if (result_) return result_;
  TScriptRows rows = NewResultRows();
  // Afterwards the rows hold names with empty values, so anything that needs the named values must
  // read them before this call.
  if (rows) AppendValueRows(rows_, *rows);
  return IntfPtr<IkuvData>(rows.get());
}

}  // namespace kuv
