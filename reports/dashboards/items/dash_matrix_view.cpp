/*
 * Builds a matrix's cube grid from its cols and rows items, runs the queries behind it and loads
 * their results. Cols items go to the row axis and rows items to the column axis. BuildGrid makes
 * the columns, gives each sparkline column a cube and an area query of its own, and attaches the
 * main cube last; ReloadData later fills those same cubes again. RefreshDone runs the area queries
 * under the main query's conditions, and DataArrived reloads the grid. The main cube and the
 * sparkline cubes share dimMap_, so the grid has to let go of them before the matrix goes.
 */
#include "reports/dashboards/items/dash_matrix_view.h"

#include <algorithm>

#include "dimmod/md_query_member.h"
#include "platform/text/ansi_case.h"
#include "platform/values/date_time.h"
#include "reports/dashboards/cube/cube.h"
#include "reports/dashboards/grid/graph_columns.h"
#include "reports/dashboards/items/chart_legends.h"
#include "reports/dashboards/items/dash_matrix_grids.h"
#include "reports/dashboards/items/dash_walks.h"
#include "reports/dashboards/items/dashboard.h"
#include "reports/dashboards/items/matrix_template_settings.h"
#include "reports/dashboards/items/string_list_adapter.h"
#include "reports/items/tables/md_table_indicator_items.h"
#include "reports/items/tables/md_table_sparkline_item.h"
#include "reports/model/md_kpi_data_item.h"
#include "reports/model/md_layout_item.h"
#include "reports/query/md_average_parts.h"
#include "reports/query/md_query_view.h"

namespace kuv::Reports {

namespace {

// Resumes the grid's updates and drops the map's text index however the build ends.
class TGridUpdate {
 public:
  TGridUpdate(TkuvCubeGrid& grid, TkuvDimMap& map) : grid_(grid), map_(map) {
    grid_.BeginUpdate();
    map_.DropIndex();
  }
  ~TGridUpdate() {
    grid_.EndUpdate();
    // Dropped a second time so that an index made while the cubes were loading is not kept.
    map_.DropIndex();
  }
  // A copy would call EndUpdate a second time for a single BeginUpdate.
  TGridUpdate(const TGridUpdate&) = delete;
  TGridUpdate& operator=(const TGridUpdate&) = delete;

 private:
  TkuvCubeGrid& grid_;
  TkuvDimMap& map_;
};

// Keeps the order of first appearance and ignores empty names, so an item without a result column
// adds nothing. Adding a, b, a and an empty name leaves a, b.
void AddOnce(std::vector<std::string>& list, const std::string& name) {
  if (!name.empty() && std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

bool IsFact(TMDCustomDataItem& item) { return item.GetExprType() == MDModel::mtFact; }

uint8_t SparkGraphType(int32_t sparkType) {
  if (sparkType == 1) return TCubeGridAxisGraphColumn::kColumns;
  if (sparkType == 2) return TCubeGridAxisGraphColumn::kLineWithArea;
  return 0;
}

// Count is read again on each pass, so items that the action appends to the same list are visited
// as well.
void ForEachItem(TMDDataItemList& list, const std::function<void(TMDCustomDataItem&)>& action) {
  for (int i = 0; i < list.Count(); ++i) action(*list.Item(i));
}

std::vector<std::string> Expressions(TMDDataItemList& list) {
  std::vector<std::string> expressions;
  ForEachItem(list, [&](TMDCustomDataItem& item) { expressions.push_back(item.GetExpression()); });
  return expressions;
}

// The expression that produced a result column: its query member's, else its field definition's.
std::string SourceExpression(MDModel::TMDProcessor& query, TkuvCube& cube, const std::string& column) {
  for (int m = 0; m < query.GetMemberCount(); ++m)
    if (query.GetMember(m).ColumnName == column) return query.GetMember(m).RawExpression;
  const int def = cube.Schema().IndexOf(column);
  // A column that neither the query nor the schema knows is named by itself.
  return def >= 0 ? cube.Schema().GetItem(def).Expression : column;
}

// The member's fields, each named by its source expression, with their texts.
void AddSectionPairs(TCubeGridAxis& axis, size_t index, MDModel::TMDProcessor& query, TkuvCube& cube,
                     TMDStringListAdapter::TPairs& pairs) {
  TkuvAxis* view = axis.GetViewAxis();
  // Each axis has its own selection, so an index past the end of one adds nothing there while the
  // other axis can still give its pairs.
  if (!view || index >= axis.Selection.size()) return;
  TkuvSection& section = view->Section(axis.Selection[index]);
  for (int32_t field = 0; field < section.LevelCount(); ++field)
    pairs.emplace_back(SourceExpression(query, cube, section.FieldName(field)), section.DisplayValue(field));
}

}  // namespace

// The handlers capture the matrix, and the cubes point at its dimMap_. The handlers are cut first,
// so that dropping the cube and the columns cannot call back into an item being destroyed.
void ReleaseGrid(TMDODashMatrix& grid) {
  grid.OnChange = nullptr;
  grid.OnDblClick = nullptr;
  grid.OnEnterGrid = nullptr;
  grid.OnMouseMove = nullptr;
  grid.SetOwnedCube(nullptr);
  for (TCubeGridAxis* axis : {&grid.RowAxis(), &grid.ColumnAxis()}) {
    axis->FieldsArea().Clear();
    axis->MeasuresArea().Clear();
  }
}

// Returns 0 for an item that has no layout. Callers set a column width only when the result is
// above 0, so 0 means that no width is stored.
int32_t StoredWidth(TMDCustomDataItem& item) {
  const auto* layout = dynamic_cast<TMDLayoutItem*>(&item);
  return layout ? layout->Position[2] : 0;
}

void SetStoredWidth(TMDCustomDataItem& item, int32_t width) {
  if (auto* layout = dynamic_cast<TMDLayoutItem*>(&item)) layout->Position[2] = width;
  // A table item's further regions read an empty width as the cells' width: they are stored alike.
  if (auto* table = dynamic_cast<TMDTableLayoutItem*>(&item))
    for (const TMDTableRegion region : {trTotals, trRowTotal, trColTotal, trCorner}) table->SetRegionWidth(region, width);
}

TMDOAreaQuery::TMDOAreaQuery() : View(std::make_unique<TkuvMDQueryView>()) {
  // The view points at the Query member of this same object, so the object must stay at one
  // address. It is therefore handed on by unique_ptr.
  View->SetMDQuery(&Query);
  View->OrdinaryAttributeKeys = false;  // a cube of its own groups by its members
}

// RunAreaQueries sets a handler that captures the matrix. Clearing it first keeps the view's own
// teardown from calling it.
TMDOAreaQuery::~TMDOAreaQuery() { View->OnRefreshDone = nullptr; }

TMDODashMatrixView::TMDODashMatrixView(TComponent* owner)
    : TMDODashDataView(owner),
      colsItems_(std::make_unique<TMDTableLayoutListEx>(2)),
      rowsItems_(std::make_unique<TMDTableLayoutListEx>(3)) {}

TMDODashMatrixView::~TMDODashMatrixView() {
  Destroying();
  // The grid is released while dimMap_ and the other members still exist, since its cubes refer to
  // them.
  if (grid_) ReleaseGrid(*grid_);
  // Cleared in the body, so that each query drops its done handler while this object is still
  // whole.
  areaQueries_.clear();
}

void TMDODashMatrixView::ParentChanged() {
  TMDODashDataView::ParentChanged();
  // A parent change during teardown must neither touch the item lists nor make a new grid.
  if (ComponentState() & csDestroying) return;
  MDModel::TMDUniverse* universe = GetUniverse();
  // Done on every parent change, not just the first, because the universe can differ under the new
  // parent. The template's lists need it as much as the item's own.
  for (TMDDataItemList* list : {static_cast<TMDDataItemList*>(colsItems_.get()), static_cast<TMDDataItemList*>(rowsItems_.get()),
                                MatrixTemplate().Cols.get(), MatrixTemplate().Rows.get()})
    list->Universe = universe;
  // The grid waits for the first parent because its class depends on the dashboard around the
  // item. Later parents keep the grid that is there.
  if (!grid_ && Parent()) {
    CreateMatrixControl();
    AttachMatrixControl();
  }
}

void TMDODashMatrixView::SetGrid(std::unique_ptr<TMDODashMatrix> grid) {
  grid_ = Own(std::move(grid));
  grid_->SetParent(this);
}

void TMDODashMatrixView::CreateMatrixControl() {
  // LightMatrix is read once, when the grid is made, so changing it later does not change the
  // class of an existing grid. Outside a dashboard the full grid is used.
  const TMDODashboard* dashboard = FindOutermostDashboard(this);
  if (dashboard && dashboard->LightMatrix) SetGrid(std::make_unique<TMDODashMatrixLight>());
  else SetGrid(std::make_unique<TMDODashMatrix>());
}

void TMDODashMatrixView::AttachMatrixControl() {
  grid_->SetAlign(TAlign::alClient);
  grid_->SetLegendMode(1);
  // The handlers set in this method capture this object. ReleaseGrid clears each of them, so a
  // handler added here needs its line there too.
  grid_->OnChange = [this](TkuvCubeGrid*) { NotifyContextListeners(); };
  grid_->OnDblClick = [this](TControl*) { ChooseAction(); };
  grid_->OnEnterGrid = [this] {
    TMDODashboard* dashboard = GetDashboard();
    if (!dashboard) return;
    grid_->SelectInPage(ComponentAs<IMDPageItem>(this).get());
    dashboard->DoItemEnter(*this, Actions());
  };
  grid_->SetTabStop(true);
  grid_->SetTabOrder(1);
  grid_->OnMouseMove = [this](TControl*, TShiftState, int32_t x, int32_t y) {
    // The grid reports positions from its own corner, and adding its Left and Top makes them
    // relative to the item. With the grid at 4, 20 a move at 10, 5 is forwarded as 14, 25.
    if (TMDODashboard* dashboard = GetDashboard()) dashboard->ForwardMouseMove(*this, x + grid_->Left(), y + grid_->Top());
  };
  grid_->SetListLayout(false);
}

void TMDODashMatrixView::ClearItems() {
  TMDODashDataView::ClearItems();
  colsItems_->Clear();
  rowsItems_->Clear();
  rowsAggregators_.Clear();
  colsAggregators_.Clear();
}

void TMDODashMatrixView::EnterAxisItems() {
  // Starting from empty lets this be called again without doubling the entries. Rows come first,
  // then cols, then the items of both aggregator lists.
  Items().Clear();
  ForEachItem(*rowsItems_, [this](TMDCustomDataItem& item) { Items().Add(&item); });
  ForEachItem(*colsItems_, [this](TMDCustomDataItem& item) { Items().Add(&item); });
  for (TMDOAggregatorList* aggregators : {&rowsAggregators_, &colsAggregators_})
    for (int a = 0; a < aggregators->Count(); ++a)
      ForEachItem(*aggregators->Get(a).Items, [this](TMDCustomDataItem& item) { Items().Add(&item); });
}

// The copy joins the axis list that holds its source, so a comparison shows on the same axis. A
// source that is in neither list, such as an aggregator's item, adds nothing here.
void TMDODashMatrixView::ComparisonItemAdded(TMDCustomDataItem& source, TMDCustomDataItem& copy) {
  if (rowsItems_->IndexOf(&source) >= 0) rowsItems_->Add(&copy);
  if (colsItems_->IndexOf(&source) >= 0) colsItems_->Add(&copy);
}

// Appends to the axis lists without clearing them. BeforeRefresh calls ClearItems first; a caller
// that does not would get the template's columns on top of the present ones.
void TMDODashMatrixView::TemplateApplied() {
  const auto copyInto = [](TMDDataItemList& from, TMDTableLayoutListEx& to) {
    ForEachItem(from, [&](TMDCustomDataItem& source) {
      TMDCustomDataItem& item = *to.AddNew();
      item.Assign(source);
      item.SetCaption(source.GetCaption());
      item.SetExprType(source.GetExprType());
    });
  };
  copyInto(*MatrixTemplate().Cols, *colsItems_);
  copyInto(*MatrixTemplate().Rows, *rowsItems_);
  EnterAxisItems();
}

// ---- the grid --------------------------------------------------------------

void TMDODashMatrixView::BuildQueryMembers(TMDDataItemList& items) {
  // Collects the items the base class can handle. An item with an expression goes there whatever
  // its kind; a sparkline or bullet without one adds its own members during the loop, and so ahead
  // of the plain ones in the query.
  TMDDataItemList plain;
  ForEachItem(items, [&](TMDCustomDataItem& item) {
    // The cast to void lets the lambda leave in one statement whatever Add returns.
    if (!item.GetExpression().empty()) return void(plain.Add(&item));
    if (auto* sparkline = dynamic_cast<TMDTableLayoutSparklineItem*>(&item)) return AddSparklineMember(*sparkline);
    if (dynamic_cast<TMDTableLayoutBulletItem*>(&item)) return AddBulletMembers(item);
    plain.Add(&item);
  });
  TMDODashDataView::BuildQueryMembers(plain);
  // Runs last because it works on the finished query and on KPI columns, which the steps above
  // add.
  PlanAveragedFacts();
}

void TMDODashMatrixView::PlanAveragedFacts() {
  // Assigning starts the list afresh, so facts planned for an earlier query do not stay behind.
  averagedFacts_ = Reports::AddAverageParts(Query());
  for (int i = 0; i < Items().Count(); ++i) {
    const TMDKPIDataItem& kpi = Items().Item(i)->KPI();
    // Items can share a KPI, and the IsAveraged test keeps its target from being planned twice.
    if (!kpi.PeriodsColumn.empty() && !IsAveraged(kpi.TargetColumn))
      averagedFacts_.push_back({kpi.TargetColumn, kpi.TargetColumn, kpi.PeriodsColumn});
  }
}

bool TMDODashMatrixView::IsAveraged(const std::string& column) const {
  return std::any_of(averagedFacts_.begin(), averagedFacts_.end(),
                     [&](const TAveragedFact& fact) { return fact.Fact == column; });
}

bool TMDODashMatrixView::IsAveragePart(const std::string& column) const {
  return std::any_of(averagedFacts_.begin(), averagedFacts_.end(), [&](const TAveragedFact& fact) {
    // The fact's own column is ruled out first because a fact can be its own sum, as KPI targets
    // are. With fact t, sum t and count n, only n is a part, and ListCubeFacts still lists t.
    return column != fact.Fact && (column == fact.Sum || column == fact.Count);
  });
}

// Puts just the first value expression into the main query, which gives the item a result column
// and AddSparklineColumns its field name. The values along the series come from the area query.
// Without values the item's result field is left as it was.
void TMDODashMatrixView::AddSparklineMember(TMDTableLayoutSparklineItem& item) {
  TMDDataItemList& values = item.Section(ssValues);
  if (values.Count() == 0) return;
  MDModel::TMDQueryMember& member = Query().AddFactMember();
  member.SetExpression(values.Item(0)->GetExpression());
  item.SetResultFieldName(member.ColumnName);
}

void TMDODashMatrixView::AddBulletMembers(TMDCustomDataItem& item) {
  TMDKPIDataItem& kpi = item.KPI();
  // The returned name becomes the item's result field, which AddBulletColumns uses. An item with
  // an undefined KPI adds no members.
  if (kpi.IsDefined()) item.SetResultFieldName(AddKPIMembers(kpi));
}

void TMDODashMatrixView::UpdateView() {
  TMDODashDataView::UpdateView();
  BuildGrid();
}

void TMDODashMatrixView::HidePrompt() {
  TMDODashDataView::HidePrompt();
  BuildGrid();
}

void TMDODashMatrixView::LoadResult(TkuvCube& cube, TkuvCustomMethodView& view) {
  // Without a result the cube keeps what it has: nothing in a cube that BuildGrid has just made,
  // the earlier rows in a reload.
  if (TkuvRecordset* result = view.GetResultRecordset()) cube.Load(*result);
}

void TMDODashMatrixView::LoadMainResult(TkuvCube& cube) {
  TkuvRecordset* result = QueryView().GetResultRecordset();
  // A missing result also takes this way, because LoadResult tests for null and the line below
  // does not.
  if (!result || averagedFacts_.empty()) return LoadResult(cube, QueryView());
  cube.Load(*WithAverageParts(*result, averagedFacts_));
}

void TMDODashMatrixView::BuildGrid() {
  // There is no grid until the item has had a parent.
  if (!grid_) return;
  BeforeBuildGrid();
  for (TCubeGridAxis* axis : {&grid_->RowAxis(), &grid_->ColumnAxis()}) {
    axis->FieldsArea().Clear();
    axis->MeasuresArea().Clear();
  }
  // AddAggregatorColumns appends to the comparisons, so without this each rebuild would repeat
  // them.
  if (TMDODashChartLegends* legend = Legend()) legend->Comparisons->Clear();
  // The old queries belong to the sparkline columns just cleared, and BuildAreaCubes makes new
  // ones.
  areaQueries_.clear();
  auto cube = std::make_unique<TkuvCube>();
  cube->FactNames().clear();
  // The fact names and the dimension map are set before the load, so the cube knows how to take
  // the columns when the rows come in.
  ListCubeFacts(cube->FactNames());
  TGridUpdate update(*grid_, dimMap_);
  cube->SetDimMap(&dimMap_);
  LoadMainResult(*cube);
  // The old cube is detached before columns are added, and the new one is attached after the last
  // of them, so the grid never holds a cube over a half-built layout.
  grid_->SetOwnedCube(nullptr);
  BuildAxes();
  AddRowsItems();
  AddSparklineColumns();
  AddBulletColumns();
  BuildLegendAreas();
  BuildAreaCubes();
  grid_->SetOwnedCube(std::move(cube));
  ResetAxisFocus();
  grid_->SetActive(true);
  AfterGridFilled();
}

void TMDODashMatrixView::ListCubeFacts(std::vector<std::string>& list) {
  ForEachItem(*colsItems_, [&](TMDCustomDataItem& item) {
    if (item.Visible && IsFact(item)) AddOnce(list, item.ResultFieldName);
  });
  ForEachItem(*rowsItems_, [&](TMDCustomDataItem& item) {
    if (item.Visible && IsFact(item)) AddOnce(list, item.ResultFieldName);
    // Stands outside the visibility test, so the KPI columns of a hidden item are still listed.
    if (item.KPI().IsDefined()) {
      AddOnce(list, item.KPI().TargetColumn);
      AddOnce(list, item.KPI().ValueColumn);
    }
  });
  for (TMDOAggregatorList* aggregators : {&rowsAggregators_, &colsAggregators_})
    for (int a = 0; a < aggregators->Count(); ++a)
      ForEachItem(*aggregators->Get(a).Items, [&](TMDCustomDataItem& item) {
        if (IsFact(item)) AddOnce(list, item.ResultFieldName);
      });
  // Picks up facts of the query that no item above has named, and puts them after the others.
  // Average parts stay out, as they only feed another fact.
  for (int m = 0; m < Query().GetMemberCount(); ++m)
    if (const auto* fact = dynamic_cast<const MDModel::TMDFactQueryMember*>(&Query().GetMember(m)))
      if (!IsAveragePart(fact->ColumnName)) AddOnce(list, fact->ColumnName);
}

void TMDODashMatrixView::AddMeasureItemColumn(TCubeGridAxisArea& measures, TMDCustomDataItem& item) {
  TCubeGridAxisFactColumn& column = measures.AddMeasureColumn(item.ResultFieldName);
  column.AddMeasure(item.ResultFieldName).SetDisplayFormat(item.GetDisplayFormat());
  column.SetDisplayFormat(item.GetDisplayFormat());
  if (const int32_t width = StoredWidth(item); width > 0) column.SetWidth(width);
}

// Turns each aggregator into one column that holds its items as measures: three items give one
// column with three measures. The column takes its field and its width from the first item.
void TMDODashMatrixView::AddAggregatorColumns(TCubeGridAxisArea& measures, TMDOAggregatorList& aggregators) {
  for (int a = 0; a < aggregators.Count(); ++a) {
    TMDTableLayoutList& items = *aggregators.Get(a).Items;
    // The lines below read Item(0), so an empty aggregator must be passed over.
    if (items.Count() == 0) continue;
    TCubeGridAxisFactColumn& column = measures.AddMeasureColumn(items.Item(0)->ResultFieldName);
    if (const int32_t width = StoredWidth(*items.Item(0)); width > 0) column.SetWidth(width);
    ForEachItem(items, [&](TMDCustomDataItem& item) {
      TCubeGridAxisColumn& measure = column.AddMeasure(item.ResultFieldName);
      measure.SetDisplayFormat(item.GetDisplayFormat());
      measure.SetCaption(item.GetCaption());
      // The items also become comparisons of the legend, if the matrix has one; BuildGrid has
      // emptied that list before.
      if (TMDODashChartLegends* legend = Legend()) legend->Comparisons->Add(&item);
    });
  }
}

void TMDODashMatrixView::BuildAxes() {
  TCubeGridAxis& axis = grid_->RowAxis();
  ForEachItem(*colsItems_, [&](TMDCustomDataItem& item) {
    // When two items share a result field, the first makes the column and the second is passed
    // over.
    if (!item.Visible || grid_->IsFieldOnAxes(item.ResultFieldName)) return;
    if (IsFact(item)) return AddMeasureItemColumn(axis.MeasuresArea(), item);
    TCubeGridAxisColumn& column = axis.FieldsArea().AddColumn(item.ResultFieldName);
    if (const int32_t width = StoredWidth(item); width > 0) column.SetWidth(width);
  });
  AddAggregatorColumns(axis.MeasuresArea(), colsAggregators_);
}

void TMDODashMatrixView::AddRowsItems() {
  TCubeGridAxis& axis = grid_->ColumnAxis();
  ForEachItem(*rowsItems_, [&](TMDCustomDataItem& item) {
    // Sparklines and bullets need column classes of their own and are added after this method. The
    // measures therefore stand as plain items, aggregators, sparklines, bullets, whatever the
    // order of the items.
    if (!item.Visible || dynamic_cast<TMDTableLayoutSparklineItem*>(&item) ||
        dynamic_cast<TMDTableLayoutBulletItem*>(&item))
      return;
    if (IsFact(item)) AddMeasureItemColumn(axis.MeasuresArea(), item);
    else axis.FieldsArea().AddColumn(item.ResultFieldName);
  });
  AddAggregatorColumns(axis.MeasuresArea(), rowsAggregators_);
}

void TMDODashMatrixView::AddSparklineColumns() {
  TCubeGridAxisArea& measures = grid_->ColumnAxis().MeasuresArea();
  ForEachItem(*rowsItems_, [&](TMDCustomDataItem& item) {
    auto* sparkline = dynamic_cast<TMDTableLayoutSparklineItem*>(&item);
    if (!sparkline) return;
    auto column = std::make_unique<TCubeGridAxisSparklineColumn>(measures);
    column->FieldName = item.ResultFieldName;
    column->SetCaption(item.GetCaption());
    column->GraphType = SparkGraphType(sparkline->SparkType);
    column->Indicator = sparkline->IndicatorType == 1 || sparkline->IndicatorType == 2 ? 1 : 0;
    // A series starts with its expression alone. NewAreaQuery fills in its field name once the
    // area query has a member for it.
    for (const std::string& expression : Expressions(sparkline->Section(ssSeries))) column->AddSeries(expression);
    column->Categories = Expressions(sparkline->Section(ssCategories));
    column->Values = Expressions(sparkline->Section(ssValues));
    // AppendColumn takes the column over and leaves the local pointer empty, so the width has to
    // be set through the returned reference.
    TCubeGridAxisColumn& added = measures.AppendColumn(std::move(column));
    if (const int32_t width = StoredWidth(item); width > 0) added.SetWidth(width);
  });
}

void TMDODashMatrixView::AddBulletColumns() {
  TCubeGridAxisArea& measures = grid_->ColumnAxis().MeasuresArea();
  ForEachItem(*rowsItems_, [&](TMDCustomDataItem& item) {
    if (!dynamic_cast<TMDTableLayoutBulletItem*>(&item)) return;
    auto column = std::make_unique<TCubeGridAxisBulletColumn>(measures);
    const TMDKPIDataItem& kpi = item.KPI();
    // AddBulletMembers sets this name, so the query members have to be built before the grid.
    column->FieldName = item.ResultFieldName;
    column->SetCaption(item.GetCaption());
    column->KPIField = kpi.KPIName();
    column->TargetField = kpi.TargetColumn;
    column->ValueField = kpi.ValueColumn;
    column->Indicator = 2;
    for (const std::string& name : {item.ResultFieldName, kpi.TargetColumn, kpi.ValueColumn}) column->AddMeasure(name);
    TCubeGridAxisColumn& added = measures.AppendColumn(std::move(column));
    if (const int32_t width = StoredWidth(item); width > 0) added.SetWidth(width);
  });
}

// Gives the columns in the order they stand in the area. BuildAreaCubes makes the area queries in
// this order and ReloadData pairs them by it, so the order must not change between the two.
std::vector<TCubeGridAxisSparklineColumn*> TMDODashMatrixView::SparklineColumns() const {
  std::vector<TCubeGridAxisSparklineColumn*> columns;
  if (!grid_) return columns;
  const TCubeGridAxisArea& measures = grid_->ColumnAxis().MeasuresArea();
  for (int i = 0; i < measures.Count(); ++i)
    if (auto* sparkline = dynamic_cast<TCubeGridAxisSparklineColumn*>(&measures.Columns(i))) columns.push_back(sparkline);
  return columns;
}

// Asks for the matrix's dimensions, then the sparkline's series and categories, then its values as
// facts, so the rows can be told apart by the members of a cell. A matrix by cliente.uf with a
// sparkline of sum(venda.valor) over data.mes queries those three.
std::unique_ptr<TMDOAreaQuery> TMDODashMatrixView::NewAreaQuery(TCubeGridAxisSparklineColumn& column, TkuvCube& cube) {
  auto area = std::make_unique<TMDOAreaQuery>();
  MDModel::TMDProcessor& query = area->Query;
  query.SetUniverse(GetUniverse());
  const TMDODashboard* dashboard = GetDashboard();
  area->View->SetAsyncMode(dashboard && dashboard->AsyncQueries ? 1 : 0);
  for (TMDDataItemList* list : {static_cast<TMDDataItemList*>(colsItems_.get()), static_cast<TMDDataItemList*>(rowsItems_.get())})
    ForEachItem(*list, [&](TMDCustomDataItem& item) {
      if (item.GetExprType() == MDModel::mtDim) query.AddDimMember().SetExpression(item.GetExpression());
    });
  for (TCubeGridAxisSparklineField& field : column.Series) {
    MDModel::TMDQueryMember& member = query.AddDimMember();
    member.SetExpression(field.Expression);
    field.FieldName = member.ColumnName;
  }
  for (const std::string& expression : column.Categories) query.AddDimMember().SetExpression(expression);
  for (const std::string& expression : column.Values) {
    MDModel::TMDQueryMember& member = query.AddFactMember();
    member.SetExpression(expression);
    // Named here because the cube has to know its facts before BuildAreaCubes loads it.
    cube.FactNames().push_back(member.ColumnName);
  }
  return area;
}

void TMDODashMatrixView::BuildAreaCubes() {
  for (TCubeGridAxisSparklineColumn* column : SparklineColumns()) {
    auto cube = std::make_unique<TkuvCube>();
    cube->SetDimMap(&dimMap_);
    std::unique_ptr<TMDOAreaQuery> area = NewAreaQuery(*column, *cube);
    area->View->Prepare();
    // The vector holds pointers, so this reference stays good when later queries make it grow.
    TkuvMDQueryView& view = *areaQueries_.emplace_back(std::move(area))->View;
    LoadResult(*cube, view);
    column->SetCube(std::move(cube));
  }
}

void TMDODashMatrixView::ResetAxisFocus() {
  grid_->RowAxis().ResetDetailLevel();
  grid_->ColumnAxis().ResetDetailLevel();
}

// ---- data ------------------------------------------------------------------

void TMDODashMatrixView::BeforeOpenQuery() {
  // RunAreaQueries passes over views that are active. Closing them here is what makes them run
  // again after the main query.
  for (const auto& area : areaQueries_)
    if (area->View->Active()) area->View->Close();
}

void TMDODashMatrixView::ExecuteAreaQuery(TkuvMDQueryView& view) { view.Execute(); }

void TMDODashMatrixView::RunAreaQueries() {
  const TMDODashboard* dashboard = GetDashboard();
  for (const auto& area : areaQueries_) {
    TkuvMDQueryView& view = *area->View;
    // The done handler set below calls RefreshDone, which comes back to this method. Passing over
    // active views keeps a finished area query from being started again.
    if (view.Active()) continue;
    view.SetAsyncMode(dashboard && dashboard->AsyncQueries ? 1 : 0);
    view.OnRefreshDone = [this](TkuvCustomMethodView&) { RefreshDone(); };
    view.CacheType = dashboard ? dashboard->CacheType : TCacheType::ctNone;
    view.CacheTag = Name();
    // The conditions can have changed since the grid was built, so they are copied on each run.
    // The view is then prepared anew, because it was prepared without them.
    area->Query.Conditions.Assign(&Query().Conditions);
    view.Unprepare();
    view.Prepare();
    view.ClearRows();
    view.Reopen();
    ExecuteAreaQuery(view);
  }
}

void TMDODashMatrixView::RefreshDone() {
  // Started before the base class goes on, so that synchronous area queries have their rows by
  // then.
  RunAreaQueries();
  TMDODashDataView::RefreshDone();
  if (grid_) grid_->AlignControls();
}

void TMDODashMatrixView::DataArrived() {
  // The cubes are filled first, so that whatever the base class does next meets the new rows.
  ReloadData();
  TMDODashDataView::DataArrived();
}

// Keeps the columns and cubes that BuildGrid made and loads them again. A change to the items
// themselves needs BuildGrid.
void TMDODashMatrixView::ReloadData() {
  if (!grid_) return;
  BeforeReloadData();
  // The grid stays inactive until the cubes are filled and the detail levels reset.
  grid_->SetActive(false);
  TGridUpdate update(*grid_, dimMap_);
  if (TkuvCube* cube = grid_->Cube()) LoadMainResult(*cube);
  size_t next = 0;
  for (TCubeGridAxisSparklineColumn* column : SparklineColumns()) {
    if (next >= areaQueries_.size()) break;
    // Columns and queries are matched by position. The counter moves on even when a column has no
    // cube, so the pairs after it still fit.
    TkuvMDQueryView& view = *areaQueries_[next++]->View;
    if (column->Cube()) LoadResult(*column->Cube(), view);
  }
  ResetAxisFocus();
  grid_->SetActive(true);
  AfterGridFilled();
}

// ---- context ---------------------------------------------------------------

int32_t TMDODashMatrixView::SelectedMemberCount() const {
  // Counts the row axis alone, although GetFilterSection reads the same index from both axes.
  return grid_ ? static_cast<int32_t>(grid_->RowAxis().Selection.size()) : 0;
}

bool TMDODashMatrixView::IsFilterActive() { return SelectedMemberCount() > 0; }

bool TMDODashMatrixView::IsReady() { return TMDODashDataView::IsReady() && SelectedMemberCount() > 0; }

IntfPtr<IMDContextValues> TMDODashMatrixView::GetFilterSection(int32_t index) {
  TMDStringListAdapter::TPairs pairs;
  // A negative index, or a grid or cube that is not there, gives an empty set of values and not a
  // null pointer.
  if (grid_ && grid_->Cube() && index >= 0)
    for (TCubeGridAxis* axis : {&grid_->RowAxis(), &grid_->ColumnAxis()})
      AddSectionPairs(*axis, static_cast<size_t>(index), Query(), *grid_->Cube(), pairs);
  return IntfPtr<IMDContextValues>(new TMDStringListAdapter(std::move(pairs)));
}

// ---- period settings -------------------------------------------------------

void TMDODashMatrixView::BeforePrepareQuery() {
  // The settings object is a temporary over Items() and the template. Items it adds for a
  // comparison come back through the callback, which puts them in the axis lists; otherwise no
  // column would be built for them.
  TMDOMatrixTemplateSettings(Items(), MatrixTemplate())
      .BeforePrepareQuery(Date(), [this](TMDCustomDataItem& source, TMDCustomDataItem& added) {
        ComparisonItemAdded(source, added);
      });
}

void TMDODashMatrixView::BeforeRefresh() {
  // Without measures in the template the matrix keeps its own items. With them the lists are
  // cleared and filled from the template, so direct changes to the items are lost.
  if (MatrixTemplate().Parameters.Measures.empty()) return;
  ClearItems();
  TemplateApplied();
}

void TMDODashMatrixView::ListItemsOfType(TSettingEntries& list, MDModel::TMDOType type) {
  TMDOMatrixTemplateSettings(Items(), MatrixTemplate()).ListItemsOfType(list, type);
}

std::string TMDODashMatrixView::GetDimensionsSetting() {
  return TMDOMatrixTemplateSettings(Items(), MatrixTemplate()).DimensionsSetting();
}

std::string TMDODashMatrixView::GetMeasuresSetting() {
  return TMDOMatrixTemplateSettings(Items(), MatrixTemplate()).MeasuresSetting();
}

std::string TMDODashMatrixView::GetCompareSetting() {
  return TMDOMatrixTemplateSettings(Items(), MatrixTemplate()).CompareSetting();
}

std::string TMDODashMatrixView::GetPeriodSetting() {
  return TMDOMatrixTemplateSettings(Items(), MatrixTemplate()).PeriodSetting();
}

std::string TMDODashMatrixView::GetDateSetting() {
  return TMDOMatrixTemplateSettings(Items(), MatrixTemplate()).DateSetting();
}

std::string TMDODashMatrixView::GetDateAttribute() {
  return TMDOMatrixTemplateSettings(Items(), MatrixTemplate()).DateAttribute();
}

void TMDODashMatrixView::IsSettingVisible(const std::string& name, bool& visible) {
  TMDOMatrixTemplateSettings(Items(), MatrixTemplate()).FieldVisible(name, visible);
}

void TMDODashMatrixView::ApplySettings(const TItemSettings& settings) {
  TMDODashDataView::ApplySettings(settings);
  TMDOMatrixTemplateSettings(Items(), MatrixTemplate()).Apply(settings.Values);
  // Comes after Apply, because it rebuilds the items from the template that the settings have just
  // changed.
  BeforeRefresh();
}

}  // namespace kuv::Reports
