/*
 * Turns records whose fields hold quoted lists into worksheet rows. The constructor reads the
 * lists of the record the data set stands on and fixes the shape from them: the levels, their
 * values, the measures and the number of cross values. The counts, the header and the records all
 * rely on that shape, so the data set must be on its first record at construction. WriteRecord
 * then parses the measures' lists anew for whichever record the caller has moved to.
 */
#include "reports/rendering/raw/md_raw_cross_sheet.h"

#include <algorithm>

#include "platform/data/data_set.h"
#include "platform/values/number_format.h"
#include "reports/items/tables/md_table_layout.h"
#include "reports/rendering/md_quoted_list.h"
#include "reports/rendering/raw/md_raw_sheet_writer.h"

namespace kuv::Reports {

namespace {

// An index past the end answers an empty string, so lists of unequal length can be read side by
// side; it is static because a reference is returned. The index must not be negative.
const std::string& ValueAt(const std::vector<std::string>& values, int64_t index) {
  static const std::string none;
  return index < int64_t(values.size()) ? values[size_t(index)] : none;
}

}  // namespace

TMDRawCrossSheet::TMDRawCrossSheet(TMDTableLayout& table, TDataSet& data)
    : TMDRawTableSheet(data, {&table.GetAreaList(acCols), &table.GetAreaList(acDataCols)}),
      across_(table.MeasuresAxe() == maCols),
      base_(ItemCount()) {
  TMDTableLayoutListEx& rows = table.GetAreaList(acRows);
  for (int32_t i = 0; i < rows.Count(); ++i) {
    levels_.push_back(rows.GetTableItem(i));
    levelValues_.push_back(ValuesOf(data.FindField("array_" + levels_.back()->ResultFieldName)));
    // The longest list of any level or measure decides, so a shorter one never cuts off the
    // others: 3 states, 3 codes and 2 values of one measure give 3.
    crossValues_ = std::max(crossValues_, int64_t(levelValues_.back().size()));
  }
  TMDTableLayoutListEx& dataItems = table.GetAreaList(acData);
  for (int32_t i = 0; i < dataItems.Count(); ++i) {
    TMDTableLayoutItem* item = dataItems.GetTableItem(i);
    TField* field = data.FindField(item->ResultFieldName);
    // The "array_" field only carries text, so whether its values are numbers is read from the
    // measure's plain field.
    measures_.push_back({item, data.FindField("array_" + item->ResultFieldName),
                         field && field->IsNumeric() && !field->DisplayFormat.empty()});
    crossValues_ = std::max(crossValues_, int64_t(ValuesOf(measures_.back().Values).size()));
  }
}

std::vector<std::string> TMDRawCrossSheet::ValuesOf(TField* list) {
  return list ? ParseQuotedList(list->AsString()) : std::vector<std::string>();
}

// The minimum of 1 keeps a column for each cross value when there are no measures.
int64_t TMDRawCrossSheet::Stride() const { return across_ ? std::max<int64_t>(int64_t(measures_.size()), 1) : 1; }

// With one cols item, two measures and three cross values, measures across take 1 + 3 * 2 = 7
// columns and measures down 1 + 1 + 3 = 5.
int64_t TMDRawCrossSheet::ColumnCount() const {
  return base_ + (across_ ? crossValues_ * Stride() : 1 + crossValues_);
}

// Must match the rows WriteHeader and WriteRecord produce. Two levels and two records with two
// measures give 2 + 1 + 2 = 5 rows across and 2 + 2 * 2 = 6 down.
int64_t TMDRawCrossSheet::RowCount(int64_t records) const {
  const int64_t header = int64_t(levels_.size()) + (across_ ? 1 : 0);
  const int64_t perRecord = across_ ? 1 : std::max<int64_t>(int64_t(measures_.size()), 1);
  return header + records * perRecord;
}

void TMDRawCrossSheet::WriteHeader(TMDRawSheetWriter& writer) {
  for (size_t level = 0; level < levels_.size(); ++level) WriteLevel(writer, level);
  if (!across_) return;
  writer.BeginRow();
  for (int64_t j = 0; j < crossValues_; ++j)
    for (size_t r = 0; r < measures_.size(); ++r)
      writer.StringCellAt(base_ + int64_t(r) + j * Stride(), 0, measures_[r].Item->GetCaption());
  writer.EndRow();
}

void TMDRawCrossSheet::WriteLevel(TMDRawSheetWriter& writer, size_t level) {
  writer.BeginRow();
  if (level == 0) WriteCaptions(writer);
  if (!across_) writer.StringCellAt(base_, 0, levels_[level]->GetCaption());
  const int64_t first = across_ ? base_ : base_ + 1;
  // A run goes on while this level and every outer one repeat their value.
  auto continues = [&](int64_t j) {
    // Outer levels are compared too, so code 1 under SP and code 1 under RJ stay two cells
    // although the code repeats. The runs start asking at index 1, which keeps j - 1 from going
    // below 0.
    for (size_t l = 0; l <= level; ++l)
      if (ValueAt(levelValues_[l], j) != ValueAt(levelValues_[l], j - 1)) return false;
    return true;
  };
  for (int64_t start = 0, end = 1; start < crossValues_; start = end++) {
    while (end < crossValues_ && continues(end)) ++end;
    // The span counts the further columns, hence the - 1. For SP SP RJ with two measures and base
    // 1, SP starts at 1 and spans 2 * 2 - 1 = 3 more, and RJ starts at 1 + 2 * 2 = 5 and spans 1
    // more.
    writer.StringCellAt(first + start * Stride(), (end - start) * Stride() - 1,
                        ValueAt(levelValues_[level], start));
  }
  writer.EndRow();
}

void TMDRawCrossSheet::WriteValue(TMDRawSheetWriter& writer, const TMeasure& measure,
                                  const std::vector<std::string>& values, int64_t index) const {
  // Value cells carry no column index, so a missing value needs an empty cell or the ones after it
  // would move left.
  if (index >= int64_t(values.size())) return writer.EmptyCell();
  const std::string& text = values[size_t(index)];
  double number = 0;
  // Text that does not parse, such as "x", falls through to a string cell even for a numeric
  // measure.
  if (measure.Numeric && TryStrToFloat(text, number)) return writer.NumberCell(number);
  writer.StringCell(text);
}

void TMDRawCrossSheet::WriteRecord(TMDRawSheetWriter& writer) {
  std::vector<std::vector<std::string>> values;
  for (const TMeasure& measure : measures_) values.push_back(ValuesOf(measure.Values));
  // Without measures there is still one row with the record's own cells, as RowCount promises.
  if (across_ || measures_.empty()) {
    writer.BeginRow();
    WriteCells(writer);
    for (int64_t j = 0; across_ && j < crossValues_; ++j)
      for (size_t r = 0; r < measures_.size(); ++r) WriteValue(writer, measures_[r], values[r], j);
    writer.EndRow();
    return;
  }
  for (size_t r = 0; r < measures_.size(); ++r) {
    writer.BeginRow();
    if (r == 0) WriteCells(writer);
    // The explicit column lets the rows after the first leave out the cols and datacols cells and
    // still start at the caption's place.
    writer.StringCellAt(base_, 0, measures_[r].Item->GetCaption());
    for (int64_t j = 0; j < crossValues_; ++j) WriteValue(writer, measures_[r], values[r], j);
    writer.EndRow();
  }
}

}  // namespace kuv::Reports
