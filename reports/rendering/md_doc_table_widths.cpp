// The column widths of a rendered table: the grid's columns scaled to the
// rectangle, and for a cross table the columns of the current horizontal
// page, whose cross values share the room of the measure and total columns.
#include <algorithm>

#include "reports/items/tables/md_table_layout.h"
#include "reports/model/md_round.h"
#include "reports/rendering/md_doc_renderer.h"
#include "reports/rendering/md_doc_table_cells.h"
#include "reports/rendering/md_quoted_list.h"

namespace kuv::Reports {

namespace {

// The width split into count columns, rounded, the last taking the rest.
void AppendShares(TTableWidths& widths, int32_t width, int32_t count) {
  if (count <= 0) return;
  const int32_t share = MDRound(double(width) / count);
  for (int32_t j = 0; j < count; ++j) widths.push_back(j + 1 < count ? share : width - share * (count - 1));
}

// The width split in the proportions of weights (equally when they are all
// 0), rounded, the last taking the rest.
void ShareInProportion(TTableWidths& widths, int32_t width, const TTableWidths& weights) {
  double sum = 0;
  for (int32_t weight : weights) sum += weight;
  if (sum <= 0) return AppendShares(widths, width, int32_t(weights.size()));
  int32_t used = 0;
  for (size_t k = 0; k + 1 < weights.size(); ++k) {
    widths.push_back(MDRound(weights[k] / sum * width));
    used += widths.back();
  }
  if (!weights.empty()) widths.push_back(width - used);
}

}  // namespace

TTableWidths TMDDocRenderer::TableFullWidths(TMDTableLayout& table, int32_t width) {
  // A zero-width column is never what a definition means: one without a
  // width takes the mean of the others', and a table whose columns have no
  // width at all shares the width equally, as auto width lays them out.
  TTableWidths design, widths;
  int32_t given = 0, sum = 0;
  for (int32_t i = 0; i < table.ColCount(); ++i) {
    design.push_back(std::max(0, int32_t(table.ColWidths(i))));
    given += design.back() > 0;
    sum += design.back();
  }
  for (int32_t& column : design)
    if (column == 0 && given > 0) column = MDRound(double(sum) / given);
  ShareInProportion(widths, width, design);
  return widths;
}

TTableColumns TMDDocRenderer::CrossColumnWidths(TMDTableLayout& table, TDataSet& dataSet,
                                                const TTableWidths& fullWidths, const TCrossRange& range) {
  TTableColumns columns;
  TMDTableLayoutListEx& rows = table.GetAreaList(acRows);
  if (rows.Count() == 0 || dataSet.Eof()) {
    columns.Widths = fullWidths;
    columns.CrossValues = rows.Count() == 0 ? 0 : 1;
    return columns;
  }
  const std::string listName = "array_" + rows.GetTableItem(rows.Count() - 1)->ResultFieldName;
  const std::string list = dataSet.FindField(listName) ? dataSet.FindField(listName)->AsString() : std::string();
  const int32_t all = int32_t(ParseQuotedList(list).size());
  const int32_t count = int32_t(ParseQuotedList(list, range.First, range.Last).size());
  columns.CrossValues = count;
  columns.ReachesLast = range.Last < 0 || range.Last >= all - 1;

  const auto full = [&fullWidths](size_t i) { return i < fullWidths.size() ? fullWidths[i] : 0; };
  const size_t fixed = size_t(table.GetAreaList(acCols).Count() + table.GetAreaList(acDataCols).Count());
  TTableWidths& widths = columns.Widths;
  for (size_t i = 0; i < fixed; ++i) widths.push_back(full(i));
  const bool totals = ShowsTotalColumns(table);
  // The cross values and their total share the room of the measure and
  // total columns, each value as wide as the total: a measure's one column
  // split over the page's values clips their numbers.
  const int32_t groups = count + (totals ? 1 : 0);
  if (table.MeasuresAxe() == maCols) {
    // Value after value, each with one column per measure, in the
    // proportions of the measures' own columns.
    const int32_t measures = table.GetAreaList(acData).Count();
    TTableWidths measureWidths;
    int32_t room = 0;
    for (int32_t k = 0; k < measures; ++k) {
      measureWidths.push_back(full(fixed + size_t(k)));
      room += measureWidths.back() + (totals ? full(fixed + size_t(measures + k)) : 0);
    }
    TTableWidths groupWidths;
    AppendShares(groupWidths, room, groups);
    for (int32_t group : groupWidths) ShareInProportion(widths, group, measureWidths);
  } else {
    widths.push_back(full(fixed));
    AppendShares(widths, full(fixed + 1) + (totals ? full(fixed + 2) : 0), groups);
  }
  return columns;
}

}  // namespace kuv::Reports
