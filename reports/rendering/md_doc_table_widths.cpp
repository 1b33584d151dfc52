// The column widths of a rendered table: the grid's columns scaled to the
// rectangle, and for a cross table the columns of the current horizontal
// page, each measure's width shared by the cross values it shows.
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

}  // namespace

TTableWidths TMDDocRenderer::TableFullWidths(TMDTableLayout& table, int32_t width) {
  TTableWidths widths;
  const int32_t count = table.ColCount();
  double sum = 0;
  for (int32_t i = 0; i < count; ++i) sum += table.ColWidths(i);
  int32_t used = 0;
  for (int32_t i = 0; i + 1 < count; ++i) {
    widths.push_back(sum > 0 ? MDRound(table.ColWidths(i) / sum * width) : 0);
    used += widths.back();
  }
  if (count > 0) widths.push_back(width - used);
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
  const int32_t measures = table.GetAreaList(acData).Count();
  if (table.MeasuresAxe() == maCols) {
    // Value after value, each with one column per measure.
    std::vector<TTableWidths> perMeasure(static_cast<size_t>(measures));
    for (int32_t k = 0; k < measures; ++k) AppendShares(perMeasure[size_t(k)], full(fixed + size_t(k)), count);
    for (int32_t j = 0; j < count; ++j)
      for (int32_t k = 0; k < measures; ++k) widths.push_back(perMeasure[size_t(k)][size_t(j)]);
    if (ShowsTotalColumns(table))
      for (int32_t k = 0; k < measures; ++k) widths.push_back(full(fixed + size_t(measures + k)));
  } else {
    widths.push_back(full(fixed));
    AppendShares(widths, full(fixed + 1), count);
    if (ShowsTotalColumns(table)) widths.push_back(full(fixed + 2));
  }
  return columns;
}

}  // namespace kuv::Reports
