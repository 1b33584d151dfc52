/*
 * Turns a view into a table of columns and works out the value ranges of its axis levels. For an
 * export, each requested axis supplies a range of members, and a recursive walk nests the axes in
 * the order given. The walk gathers the dimension values set on the way down; at the last axis it
 * reads the facts from the slice level grouped by just those fields. The range pass scans whole
 * levels instead and widens a minimum and maximum for each fact.
 */
#include "reports/dashboards/cube/view.h"

#include <algorithm>

#include "server/common/recordops/recordset_locate.h"

namespace kuv {

namespace {
struct TExportAxis {
  TkuvAxis* Axis;
  int32_t First = 0;
  // With First at 0 this is an empty range, so Walk's loop would not run.
  int32_t Last = -1;
  int32_t Column = 0;  // its first column
};

bool IsNothing(const Variant& value) { return value.IsNull() || value.IsEmpty(); }

class TExport {
 public:
  TExport(TkuvView& view, const std::vector<std::string>& facts, bool skipMissing)
      : view_(view), facts_(facts), skip_missing_(skipMissing) {}

  void AddAxis(TkuvAxis& axis, const std::vector<Variant>& path);
  TExportedData Run();

 private:
  void Walk(size_t axis);

  TkuvView& view_;
  const std::vector<std::string>& facts_;
  bool skip_missing_;
  std::vector<TExportAxis> axes_;
  std::vector<Variant> row_;
  // keys_ and values_ run in parallel as a stack: the fields of outer axes lie below those of
  // inner ones, and together they identify one cell.
  std::vector<std::string> keys_;
  std::vector<Variant> values_;
  TExportedData data_;
};

void TExport::AddAxis(TkuvAxis& axis, const std::vector<Variant>& path) {
  TExportAxis entry{&axis};
  // Counts the names added so far, so every axis must be added before Run appends the fact names.
  entry.Column = static_cast<int32_t>(data_.Names.size());
  // The path counts up to its first null or empty value: {"SP", null} gives one value and level 0,
  // {null} gives no values and level -1. A path without such a gap, the empty one included, passes
  // -2.
  auto fixed = std::find_if(path.begin(), path.end(), IsNothing);
  std::vector<Variant> given(path.begin(), fixed);
  int32_t level = fixed == path.end() ? -2 : static_cast<int32_t>(given.size()) - 1;
  axis.MemberRange(given, entry.First, entry.Last, level);
  for (const std::string& name : axis.FieldNames()) data_.Names.push_back(name);
  axes_.push_back(entry);
}

void TExport::Walk(size_t a) {
  TExportAxis& entry = axes_[a];
  TkuvAxis& axis = *entry.Axis;
  size_t keys = keys_.size();
  for (int32_t member = entry.First; member <= entry.Last; ++member) {
    // Drops what the previous member and the deeper axes pushed, keeping the outer axes' entries.
    keys_.resize(keys);
    values_.resize(keys);
    TkuvSection& section = axis.Section(member);
    for (int32_t f = 0; f < axis.AxisFieldCount(); ++f) {
      Variant value = section.Value(f);
      row_[static_cast<size_t>(entry.Column + f)] = value;
      // A field without a value stays out of the key, so the member is looked up in a coarser
      // level: with the second of two fields empty, the level is grouped by the first alone. The
      // row still shows the empty value.
      if (IsNothing(value)) continue;
      keys_.push_back(axis.FieldNames()[static_cast<size_t>(f)]);
      values_.push_back(value);
    }
    if (a + 1 < axes_.size()) {
      Walk(a + 1);
      continue;
    }
    TkuvLevel* level = view_.Slice().Level(keys_, true);
    // Locate leaves the level on the matching record, which GetValue reads below.
    bool found = level && Locate(*level, keys_, values_);
    if (!found && skip_missing_) continue;
    // Facts fill the last columns: with three dimension columns and two facts, writing starts at
    // 3.
    size_t column = row_.size() - facts_.size();
    for (const std::string& fact : facts_) row_[column++] = found ? level->GetValue(fact) : Variant::Null();
    for (size_t c = 0; c < row_.size(); ++c) data_.Columns[c].push_back(row_[c]);
  }
  keys_.resize(keys);
  values_.resize(keys);
}

TExportedData TExport::Run() {
  for (const std::string& fact : facts_) data_.Names.push_back(fact);
  row_.assign(data_.Names.size(), Variant());
  data_.Columns.assign(data_.Names.size(), {});
  if (!axes_.empty()) Walk(0);
  size_t rows = data_.Columns.empty() ? 0 : data_.Columns[0].size();
  // Without rows the names are still returned, but there are no columns and the high bounds keep
  // their initial values.
  if (rows == 0) {
    data_.Columns.clear();
    // A member is not moved on return by itself; the explicit move avoids copying the table and
    // leaves this object good for one run.
    return std::move(data_);
  }
  data_.ColumnHigh = static_cast<int32_t>(data_.Columns.size()) - 1;
  data_.RowHigh = static_cast<int32_t>(rows) - 1;
  return std::move(data_);
}
}  // namespace

TExportedData TkuvView::ExportData(const std::vector<TkuvAxis*>& axes,
                                   const std::vector<std::vector<Variant>>& pathValues,
                                   const std::vector<std::string>& facts, bool skipMissing) {
  EnsureMembers();
  TExport exporter(*this, facts, skipMissing);
  for (size_t a = 0; a < axes.size(); ++a) {
    exporter.AddAxis(*axes[a], a < pathValues.size() ? pathValues[a] : std::vector<Variant>());
  }
  return exporter.Run();
}

void TkuvView::ComputeLevelRanges() {
  TkuvAxis& rows = RowAxis();
  TkuvAxis& columns = ColumnAxis();
  rows.Rebuild();
  columns.Rebuild();
  const std::vector<std::string>& facts = cube_->FactNames();
  TAxisLevelRange empty;
  // Ranges start from 0 to 0, so they always include zero: values 5 and 9 give 0 to 9.
  for (const std::string& fact : facts) empty.push_back({0, 0, fact});
  int32_t rowFields = rows.AxisFieldCount();
  int32_t columnFields = columns.AxisFieldCount();
  rows.LevelRanges().assign(static_cast<size_t>(rowFields + 1), empty);
  columns.LevelRanges().assign(static_cast<size_t>(columnFields + 1), empty);
  // With two row fields, subtotals and a grand total scan levels 0, 1 and 2; subtotals alone scan
  // 1 and 2; without subtotals just level 2 is scanned.
  int32_t start = rowFields;
  if (rowFields > 0 && rows.ShowSubtotals()) start = rows.ShowGrandTotal() ? 0 : 1;
  std::vector<std::string> outer = AxisCount() > 2 ? Axis(2).FieldNames() : std::vector<std::string>();
  // This last column entry collects the values of every row level scanned. The reference is taken
  // after the assign above, which replaces the elements.
  TAxisLevelRange& overall = columns.LevelRanges()[static_cast<size_t>(columnFields)];
  for (int32_t i = start; i <= rowFields; ++i) {
    std::vector<std::string> fields = outer;
    fields.insert(fields.end(), rows.FieldNames().begin(), rows.FieldNames().begin() + i);
    TkuvLevel* level = slice_->Level(fields, true);
    TAxisLevelRange& range = rows.LevelRanges()[static_cast<size_t>(i)];
    for (level->First(); !level->Eof(); level->Next()) {
      for (size_t l = 0; l < facts.size(); ++l) {
        Variant held = level->GetValue(facts[l]);
        if (IsNothing(held)) continue;
        double value = held.ToDouble();
        for (TAxisRange* r : {&range[l], &overall[l]}) {
          r->Min = std::min(r->Min, value);
          r->Max = std::max(r->Max, value);
        }
      }
    }
  }
}

}  // namespace kuv
