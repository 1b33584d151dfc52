#pragma once
// TMDODashMatrixView: the dashboard item that shows its query's result as a
// pivot grid. The rows of the query load an in-memory cube over a dimension
// map that all cubes of the item share; the cols items become the fields and
// measures of the row axis (the left pane), the rows items those of the
// column axis (the top pane). Sparkline columns get cubes of their own,
// each filled by an area query that runs after the main one; bullet columns
// show KPI parts of rows items. The selected row member is offered to other
// items as context.
//
// XML, after the data view's content:
//   showMeasureCaption  attribute, the grid's; read as an integer (not one: 1)
//   kindlabel           attribute, the content's label mode; read the same way
//   rowtotals           read only: turns totals on with its value (not a number: 1)
//   freezedscroll       read only: the column axis's frozen scroll (not a number: 1)
//   template            the matrix template; reading applies it
//   cols, rows          only when the template has no measures:
//     item              one per measure column without aggregators, then one
//                       per field column
//     aggregators       with aggregators: one "aggregator" of "item"s per
//                       column of several measures
//     items             with aggregators: the single-measure columns and the
//                       field columns. Reading also takes direct "item"
//                       children beside "aggregators" (files written before
//                       the field columns moved into "items").
// An item's stored width is taken from the grid column that shows it before
// it is written.
#include <memory>
#include <string>
#include <vector>

#include "dimmod/md_processor.h"
#include "reports/dashboards/cube/averaged_facts.h"
#include "reports/dashboards/cube/dim_map.h"
#include "reports/dashboards/items/aggregator_list.h"
#include "reports/dashboards/items/dash_data_view.h"
#include "reports/dashboards/items/matrix_template_view.h"
#include "reports/items/tables/md_table_layout_list.h"

namespace kuv {
class TkuvCustomMethodView;
class TCubeGridAxis;
class TCubeGridAxisArea;
class TCubeGridAxisFactColumn;
class TCubeGridAxisSparklineColumn;
class TkuvCube;
}  // namespace kuv

namespace kuv::Reports {

class TMDODashChartLegends;
class TMDODashMatrix;
class TMDTableLayoutSparklineItem;

// A query that fills one sparkline column: its own processor and view.
struct TMDOAreaQuery {
  TMDOAreaQuery();
  ~TMDOAreaQuery();
  MDModel::TMDProcessor Query;
  std::unique_ptr<TkuvMDQueryView> View;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TMDODashMatrixView : public TMDODashDataView {
 public:
  explicit TMDODashMatrixView(TComponent* owner);
  ~TMDODashMatrixView() override;

  // The matrix item's own virtual operations.
  virtual void CreateMatrixControl();
  virtual void ReloadData();
  virtual void BeforeReloadData() {}
  virtual void AfterGridFilled() {}
  virtual void ResetAxisFocus();
  virtual void ListCubeFacts(std::vector<std::string>& list);
  virtual void BuildAxes();
  virtual void AddRowsItems();
  virtual void AddSparklineColumns();
  virtual void AddBulletColumns();
  virtual void BuildAreaCubes();
  virtual void BuildLegendAreas() {}
  virtual void BeforeBuildGrid() {}
  virtual void AttachMatrixControl();
  // A comparison item was made for source: it joins the axis source is on.
  virtual void ComparisonItemAdded(TMDCustomDataItem& source, TMDCustomDataItem& copy);
  virtual void TemplateApplied();
  // Runs an area query that was opened; its answer arrives through RefreshDone.
  virtual void ExecuteAreaQuery(TkuvMDQueryView& view);

  std::string GetTypeCaption() override { return "Matrix"; }
  std::string GetTypeName() override { return "dash.matrix"; }
  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;
  void UpdateView() override;
  // The items' members. A sparkline or bullet item without an expression of
  // its own is shown by its first value, or by its KPI's value beside the
  // target; the member keeps the caption of an item of the same expression.
  void BuildQueryMembers(TMDDataItemList& items) override;
  void RefreshDone() override;
  void BeforeOpenQuery() override;
  void DataArrived() override;
  bool IsReady() override;
  bool IsFilterActive() override;
  // The selected members of the row axis: one context section each.
  int32_t Count() override { return SelectedMemberCount(); }
  IntfPtr<IMDContextValues> GetFilterSection(int32_t index) override;
  void HidePrompt() override;
  void ClearItems() override;
  std::unique_ptr<TMDOTemplateView> CreateTemplate() override { return std::make_unique<TMDOMatrixTemplateView>(); }
  void BeforePrepareQuery() override;
  void BeforeRefresh() override;
  void ListItemsOfType(TSettingEntries& list, MDModel::TMDOType type) override;
  std::string GetDimensionsSetting() override;
  std::string GetMeasuresSetting() override;
  std::string GetCompareSetting() override;
  std::string GetPeriodSetting() override;
  std::string GetDateSetting() override;
  std::string GetDateAttribute() override;
  void IsSettingVisible(const std::string& name, bool& visible) override;
  void ApplySettings(const TItemSettings& settings) override;

  // The structure of the grid from the items, with the data there is.
  void BuildGrid();
  int32_t SelectedMemberCount() const;

  TMDTableLayoutListEx& ColsItems() { return *colsItems_; }
  TMDTableLayoutListEx& RowsItems() { return *rowsItems_; }
  TMDOAggregatorList& ColsAggregators() { return colsAggregators_; }
  TMDOAggregatorList& RowsAggregators() { return rowsAggregators_; }
  TMDODashMatrix* Grid() const { return grid_; }
  TMDOMatrixTemplateView& MatrixTemplate() { return static_cast<TMDOMatrixTemplateView&>(Template()); }
  TkuvDimMap& DimMap() { return dimMap_; }
  const std::vector<std::unique_ptr<TMDOAreaQuery>>& AreaQueries() const { return areaQueries_; }
  // The chart's legend; none for the plain matrix.
  virtual TMDODashChartLegends* Legend() { return nullptr; }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDODashMatrixView");
    TMDODashDataView::AddClassNames(names);
  }
  void ParentChanged() override;
  // The grid, owned by the item; the chart and title items make their own kind.
  void SetGrid(std::unique_ptr<TMDODashMatrix> grid);
  // The measures of one axis from items and aggregators (BuildAxes, AddRowsItems).
  void AddAggregatorColumns(TCubeGridAxisArea& measures, TMDOAggregatorList& aggregators);
  void AddMeasureItemColumn(TCubeGridAxisArea& measures, TMDCustomDataItem& item);
  // The rows, cols and aggregator items into the data item list.
  void EnterAxisItems();

 private:
  void AddSparklineMember(TMDTableLayoutSparklineItem& item);
  void AddBulletMembers(TMDCustomDataItem& item);
  // Loads the view's result into cube, when there is one.
  void LoadResult(TkuvCube& cube, TkuvCustomMethodView& view);
  // The main query's result, its averages with the sums and counts behind them.
  void LoadMainResult(TkuvCube& cube);
  // Hidden members of the sum and count behind each average of the query
  // and the periods behind each KPI target compared as an average.
  void PlanAveragedFacts();
  bool IsAveraged(const std::string& column) const;
  // A column that only serves an average (its sum or count).
  bool IsAveragePart(const std::string& column) const;
  void RunAreaQueries();
  std::unique_ptr<TMDOAreaQuery> NewAreaQuery(TCubeGridAxisSparklineColumn& column, TkuvCube& cube);
  // Every sparkline column of the column axis's measures, in order.
  std::vector<TCubeGridAxisSparklineColumn*> SparklineColumns() const;
  // From the grid once the query named the result columns, else from the lists.
  void SaveAxis(TXmlElement element, TCubeGridAxis* axis, TMDTableLayoutListEx& items, TMDOAggregatorList& aggregators);
  void LoadAxis(TXmlElement element, TMDTableLayoutListEx& items, TMDOAggregatorList& aggregators);
  // The item a result column belongs to, in the order the stored widths are looked up.
  TMDCustomDataItem* ItemOfColumn(const std::string& name);

  std::unique_ptr<TMDTableLayoutListEx> colsItems_;
  std::unique_ptr<TMDTableLayoutListEx> rowsItems_;
  TMDOAggregatorList rowsAggregators_;
  TMDOAggregatorList colsAggregators_;
  TMDODashMatrix* grid_ = nullptr;
  TkuvDimMap dimMap_;
  std::vector<std::unique_ptr<TMDOAreaQuery>> areaQueries_;
  std::vector<TAveragedFact> averagedFacts_;
};
#pragma GCC diagnostic pop

// Before its item goes: the grid calls the item no more, and its cubes,
// which share the item's dimension map, are freed.
void ReleaseGrid(TMDODashMatrix& grid);
// The item's stored width (0 for items that keep none).
int32_t StoredWidth(TMDCustomDataItem& item);
void SetStoredWidth(TMDCustomDataItem& item, int32_t width);

}  // namespace kuv::Reports
