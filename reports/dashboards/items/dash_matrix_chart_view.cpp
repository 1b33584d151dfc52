/*
 * Turns a matrix item into a chart and offers its data points to other items as context. Overrides
 * of the base's build steps do the work: one supplies the graph grid, others set its compact mode
 * and legend from the axis lists and legends_, and one applies the detail levels to a filled grid.
 * Loading and adding a comparison change those same lists, so a grid shows their effect when its
 * legend and axes are built after them. The context methods read the points straight from the grid
 * and keep no copy.
 */
#include "reports/dashboards/items/dash_matrix_chart_view.h"

#include "platform/text/cp1252.h"
#include "platform/values/number_format.h"
#include "reports/dashboards/items/dash_matrix_grids.h"
#include "reports/dashboards/items/string_list_adapter.h"
#include "reports/model/md_xml_helpers.h"
#include "reports/query/md_query_view.h"

namespace kuv::Reports {

namespace {

// One bit of the grid's option mask. It is set or cleared without touching the others: options 3
// become 7 with a legend, and 7 becomes 3 without.
constexpr uint8_t kLegendOption = 4;

// A fact becomes a measure column holding itself, a dimension a plain column; other kinds are skipped.
void AddLegendColumn(TCubeGridAxisArea& area, TMDCustomDataItem& item, bool factCaption) {
  const std::string& name = item.ResultFieldName;
  if (item.GetExprType() == MDModel::mtFact) {
    TCubeGridAxisFactColumn& column = area.AddMeasureColumn(name);
    column.AddMeasure(name);
    // Comparison columns pass true, so that an item and its copy can be told apart by caption;
    // colour columns keep the caption the area gives them.
    if (factCaption) column.SetCaption(item.GetCaption());
  } else if (item.GetExprType() == MDModel::mtDim) {
    area.AddColumn(name);
  }
}

// The position in the item list of the first fact among the groups' primaries; '' when none.
std::string FirstPrimaryFact(TMDDataItemList& items, TMDOAggregatorList& aggregators) {
  // Groups are tried in list order. One without a primary, with a dimension as primary, or with a
  // primary missing from the items is passed over, so a dimension's group followed by that of a
  // fact at position 3 gives "3".
  for (int a = 0; a < aggregators.Count(); ++a)
    if (TMDCustomDataItem* primary = aggregators.Get(a).Primary; primary && primary->GetExprType() == MDModel::mtFact)
      if (const int index = items.IndexOf(primary); index >= 0) return std::to_string(index);
  return {};
}

}  // namespace

TMDODashMatrixChartView::TMDODashMatrixChartView(TComponent* owner) : TMDODashMatrixView(owner) {}

// Called here, while legends_ and this class's overrides still exist; by the time the base
// destructor runs both are gone.
TMDODashMatrixChartView::~TMDODashMatrixChartView() { Destroying(); }

std::string TMDODashMatrixChartView::GetTypeCaption() { return std::string("Gráficos"_w); }

void TMDODashMatrixChartView::CreateMatrixControl() { SetGrid(std::make_unique<TMDODashMatrixGraph>()); }

void TMDODashMatrixChartView::BeforeBuildGrid() {
  TMDTableLayoutListEx& cols = ColsItems();
  // The counts are tested first, so Item(0) is read only when the list has exactly one entry. A
  // single dimension as the column does not qualify.
  Grid()->SetCompactMode(RowsItems().Count() == 1 && cols.Count() == 1 &&
                         cols.Item(0)->GetExprType() == MDModel::mtFact);
}

void TMDODashMatrixChartView::BuildLegendAreas() {
  TkuvCubeGrid& grid = *Grid();
  const bool shown = legends_.Colors->Count() > 0 || legends_.Comparisons->Count() > 0;
  grid.SetOptions(shown ? grid.Options() | kLegendOption : grid.Options() & ~kLegendOption);
  TCubeGridAxisArea& colours = grid.Legend().DetailArea(TCubeGridLegend::kColourArea);
  TCubeGridAxisArea& measures = grid.Legend().DetailArea(TCubeGridLegend::kMeasuresArea);
  // Both areas are emptied even when the legend is hidden, so a rebuild neither doubles the
  // columns nor keeps those of removed items.
  colours.Clear();
  measures.Clear();
  for (int i = 0; i < legends_.Colors->Count(); ++i) AddLegendColumn(colours, *legends_.Colors->Item(i), false);
  for (int i = 0; i < legends_.Comparisons->Count(); ++i) AddLegendColumn(measures, *legends_.Comparisons->Item(i), true);
}

void TMDODashMatrixChartView::AfterGridFilled() {
  TkuvRecordset* result = QueryView().GetResultRecordset();
  // Without a result or without rows the grid keeps its current levels, even if fixed ones were
  // loaded.
  if (!result || result->RecordCount() == 0) return;
  if (RowDetailLevel != -1) Grid()->RowAxis().SetDetailLevel(RowDetailLevel);
  if (ColumnDetailLevel != -1) Grid()->ColumnAxis().SetDetailLevel(ColumnDetailLevel);
}

// A missing grid counts as no points, so the count and the readiness can be asked before the grid
// exists.
int32_t TMDODashMatrixChartView::PointCount() const { return Grid() ? Grid()->Content().DataPoints.Count() : 0; }

int32_t TMDODashMatrixChartView::Count() { return PointCount(); }

// Registered points count here whether selected or not; the selection matters only to the pairs of
// a section.
bool TMDODashMatrixChartView::IsFilterActive() { return PointCount() > 0; }

bool TMDODashMatrixChartView::IsReady() { return PointCount() > 0; }

IntfPtr<IMDContextValues> TMDODashMatrixChartView::GetFilterSection(int32_t index) {
  TMDStringListAdapter::TPairs pairs;
  // An index out of range, which includes every index when there is no grid, ends in a section
  // without pairs and not in a null pointer. Expressions and values are paired by position, so a
  // point needs an expression for each value.
  if (index >= 0 && index < PointCount()) {
    const TDataPointItem& point = Grid()->Content().DataPoints.Items(index);
    if (point.Selected)
      for (size_t f = 0; f < point.Values.size(); ++f) pairs.emplace_back(point.Expressions[f], point.Values[f]);
  }
  return IntfPtr<IMDContextValues>(new TMDStringListAdapter(std::move(pairs)));
}

std::string TMDODashMatrixChartView::GetMeasuresSetting() {
  // Without comparisons in the template the base decides. With them the column groups go first and
  // the row groups are asked only when those have no fact.
  if (MatrixTemplate().Parameters.Compares.empty()) return TMDODashMatrixView::GetMeasuresSetting();
  const std::string cols = FirstPrimaryFact(Items(), ColsAggregators());
  return cols.empty() ? FirstPrimaryFact(Items(), RowsAggregators()) : cols;
}

void TMDODashMatrixChartView::ComparisonItemAdded(TMDCustomDataItem& source, TMDCustomDataItem& copy) {
  TMDOAggregatorList* aggregators = nullptr;
  TMDTableLayoutListEx* items = nullptr;
  if (ColsItems().IndexOf(&source) >= 0) aggregators = &ColsAggregators(), items = &ColsItems();
  else if (RowsItems().IndexOf(&source) >= 0) aggregators = &RowsAggregators(), items = &RowsItems();
  // An item on neither axis makes no group and stays where it is.
  if (!aggregators) return;
  // The group holds the item before the axis list lets it go.
  aggregators->Add().SetItems(source, copy);
  items->Remove(&source);
}

void TMDODashMatrixChartView::SaveToXML(TXmlElement element) {
  TMDODashMatrixView::SaveToXML(element);
  legends_.SaveToXML(element);
  const TXmlElement options = element.AppendElement("options");
  const std::pair<const char*, int32_t> levels[] = {{"col_detaillevel", ColumnDetailLevel}, {"row_detaillevel", RowDetailLevel}};
  for (const auto& [name, value] : levels) {
    const TXmlElement option = options.AppendElement("option");
    option.SetAttribute("name", name);
    option.SetAttribute("value", std::to_string(value));
  }
}

void TMDODashMatrixChartView::LoadFromXML(TXmlElement element) {
  TMDODashMatrixView::LoadFromXML(element);
  // Set before the legends are read, so that the colour items load with their universe in place.
  legends_.Colors->Universe = GetUniverse();
  legends_.LoadFromXML(FindChildElement(element, "legends"));
  // Colour fields join the items after those the base has loaded: with one column and one row
  // item, the first colour field gets position 2.
  for (int i = 0; i < legends_.Colors->Count(); ++i) Items().Add(legends_.Colors->Item(i));
  const TXmlElement options = FindChildElement(element, "options");
  // An element without options leaves both levels as they were, whereas an option whose value is
  // not an integer resets its level to -1.
  if (!options) return;
  for (TXmlElement option = options.FirstChildElement(); option; option = option.NextSiblingElement()) {
    const std::string name = option.Attribute("name");
    const int32_t value = StrToIntDef(option.Attribute("value"), -1);
    if (name == "col_detaillevel") ColumnDetailLevel = value;
    else if (name == "row_detaillevel") RowDetailLevel = value;
  }
}

}  // namespace kuv::Reports
