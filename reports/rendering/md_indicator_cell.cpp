// The value of a table cell in a data row: a progress item becomes a bar
// scaled against its group's minimum and maximum, a sparkline item a small
// chart of the row's points, any other item the field's value.
#include <algorithm>
#include <typeinfo>

#include "platform/core/class_check.h"
#include "platform/core/exception.h"
#include "reports/items/tables/md_table_indicator_items.h"
#include "reports/items/tables/md_table_sparkline_item.h"
#include "reports/query/md_page_dataset.h"
#include "reports/rendering/md_doc_renderer.h"
#include "reports/rendering/md_indicator_pictures.h"
#include "reports/rendering/md_record_view.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {

namespace {

// The pictures are drawn at ten times the cell's size.
constexpr int32_t kIndicatorScale = 10;

double SparklinePointValue(TkuvRecordset& points, int32_t field) {
  const Variant value = points.GetValueByIndex(field);
  return value.IsNull() || value.IsEmpty() ? 0 : value.ToDouble();
}

// series[s][p]: values item s in point p, over the points of the row. The
// fields are found by name once for the points' definitions; a name the
// points lack raises, at the first point, as reading it by name does.
std::vector<std::vector<double>> SparklineSeries(TMDTableLayoutSparklineItem& item, TkuvRecordset& points,
                                                 TIndicatorLookups& lookups) {
  const std::vector<int32_t>& fields = lookups.PointFields(item, points);
  std::vector<std::vector<double>> series(fields.size());
  for (std::vector<double>& values : series) values.reserve(size_t(std::max(points.RecordCount(), 0)));
  points.First();
  if (points.Eof()) return series;
  TMDDataItemList& values = item.Section(ssValues);
  for (size_t s = 0; s < fields.size(); ++s)
    if (fields[s] < 0) points.GetValue(values.Item(int(s))->ResultFieldName);
  for (; !points.Eof(); points.Next())
    for (size_t s = 0; s < fields.size(); ++s) series[s].push_back(SparklinePointValue(points, fields[s]));
  return series;
}

int32_t IndicatorWidth(TMDDocTable& table, int32_t column) {
  const int32_t width = table.Column(column).Width;
  return kIndicatorScale * (width != 0 ? width : table.DefaultWidth);
}

int32_t IndicatorHeight(const TTableRowContext& row) { return kIndicatorScale * row.RowHeight; }

// The row's total record, found for its first progress cell, serves the others.
void SetProgressCell(TMDDocRenderer& renderer, TMDDocTable& table, int32_t column, const std::string& field,
                     TDataSet& dataSet, TTableRowContext& row) {
  const TProgressFields& totals = renderer.IndicatorLookups.Progress(field);
  if (!row.Totals) row.Totals = renderer.FindTotals("", row.KeyNames, row.KeyValues, totals.Required);
  double min = 0, max = 0, value = 0;
  if (row.Totals) {
    max = row.Totals->FieldByName(totals.Max).AsFloat();
    min = row.Totals->FieldByName(totals.Min).AsFloat();
    value = dataSet.FieldByName(field).AsFloat();
  }
  table.SetCellPicture(column, ProgressPicture(IndicatorWidth(table, column), IndicatorHeight(row),
                                               table.Column(column).Font.Color, min, max, value));
}

// The series of the row's points, read where the record view that follows
// the page dataset has loaded them, and back at the record it was on.
// A row whose points repeat the last row's takes the series kept.
std::vector<std::vector<double>> ViewSeries(TMDTableLayoutSparklineItem& item, TkuvRecordset& points,
                                            TIndicatorLookups& lookups, TKeptSeries& kept) {
  const int32_t at = points.Current();
  const bool returns = at >= 0 && at < points.RecordCount();
  if (returns)
    if (const TKeptSeries::TSeries* series = kept.Find(points, lookups.PointFields(item, points))) return *series;
  std::vector<std::vector<double>> series = SparklineSeries(item, points, lookups);
  if (returns) {
    points.GoTo(at);
    kept.Keep(series);
  }
  return series;
}

// The points are the nested records of the page dataset's field that the
// item's data-set path names; without that field the cell keeps its value.
// The renderer's record view over that field already holds the current
// row's points (it reloads on every move), so they are not loaded again.
void SetSparklineCell(TMDDocTable& table, int32_t column, TMDTableLayoutSparklineItem& item, TDataSet& dataSet,
                      const TTableRowContext& row, TMDRecordView* view, TIndicatorLookups& lookups,
                      TKeptSeries& kept) {
  // Asked for every row, of the one page dataset.
  thread_local TClassCheck<TMDPageDataSet> pageDataSetClass;
  auto* pageDataSet = pageDataSetClass.Cast(dataSet);
  if (!pageDataSet) throw EInvalidCast();
  TkuvRecordset* rows = pageDataSet->GetRecordset();
  // RecNo brings the recordset to the data set's current record.
  const int32_t recNo = pageDataSet->RecNo();
  const int32_t field = rows ? lookups.PathField(item, *rows) : -1;
  if (recNo <= 0 || field < 0) return;
  // Later readers of the recordset find it at the row, and the field has
  // its record definitions (empty when the field names no type), which the
  // page stream saves with the data, whichever way the points are read.
  rows->GoTo(recNo - 1);
  rows->FieldDef(field).RecordDefs();
  std::vector<std::vector<double>> series;
  if (TkuvRecordset* loaded = view && view->Active() ? view->GetRecordset() : nullptr) {
    series = ViewSeries(item, *loaded, lookups, kept);
  } else {
    std::unique_ptr<TkuvRecordset> points = rows->GetNestedRecordset(item.DataSetPath);
    if (!points) return;
    series = SparklineSeries(item, *points, lookups);
  }
  table.SetCellPicture(column, SparklinePicture(IndicatorWidth(table, column), IndicatorHeight(row),
                                                table.Column(column).Font.Color, item.SparkType == 2,
                                                series));
}

}  // namespace

// The item classes are final: their type tells them, without a search of
// the class tree for each cell.
void TMDDocRenderer::SetIndicatorCellValue(int32_t column, TMDTableLayoutItem& item, TDataSet& dataSet,
                                           TTableRowContext& row) {
  if (!Preview->Table()) return;
  TMDDocTable& table = *Preview->Table();
  const std::type_info& itemClass = typeid(item);
  if (itemClass == typeid(TMDTableLayoutProgressItem)) {
    SetProgressCell(*this, table, column, item.ResultFieldName, dataSet, row);
  } else if (itemClass == typeid(TMDTableLayoutSparklineItem)) {
    auto& sparkline = static_cast<TMDTableLayoutSparklineItem&>(item);
    TMDRecordView* view = &dataSet == &PageDataSet() ? FindRecordView(RecordViews, sparkline.DataSetPath) : nullptr;
    SetSparklineCell(table, column, sparkline, dataSet, row, view, IndicatorLookups, KeptSeries[&sparkline]);
  } else {
    table.SetCellValue(column, item, dataSet, row.Drill);
  }
}

}  // namespace kuv::Reports
