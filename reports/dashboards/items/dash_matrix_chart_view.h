#pragma once
// TMDODashMatrixChartView: a matrix item drawn as a chart. Colour fields
// split the points by colour, comparison groups ("aggregators") show a
// measure beside its earlier periods, the detail levels of both axes can be
// fixed, and the data points the user selects are offered to other items as
// context.
//
// XML, after the matrix item's content:
//   legends   "color": the colour fields, also selected by the query
//   options   two "option" children (name, value), always written:
//             col_detaillevel, row_detaillevel (-1 none; not an integer: -1)
#include <memory>
#include <string>

#include "reports/dashboards/items/chart_legends.h"
#include "reports/dashboards/items/dash_matrix_view.h"

namespace kuv::Reports {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TMDODashMatrixChartView : public TMDODashMatrixView {
 public:
  explicit TMDODashMatrixChartView(TComponent* owner);
  ~TMDODashMatrixChartView() override;

  std::string GetTypeCaption() override;
  std::string GetTypeName() override { return "dash.matrixchart"; }
  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;
  bool IsReady() override;
  bool IsFilterActive() override;
  // The registered data points: one context section each.
  int32_t Count() override;
  IntfPtr<IMDContextValues> GetFilterSection(int32_t index) override;
  std::string GetMeasuresSetting() override;
  // The item leaves its axis for a new comparison group with the copy.
  void ComparisonItemAdded(TMDCustomDataItem& source, TMDCustomDataItem& copy) override;
  void CreateMatrixControl() override;
  void AfterGridFilled() override;
  void BuildLegendAreas() override;
  void BeforeBuildGrid() override;
  TMDODashChartLegends* Legend() override { return &legends_; }

  int32_t ColumnDetailLevel = -1;
  int32_t RowDetailLevel = -1;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDODashMatrixChartView");
    TMDODashMatrixView::AddClassNames(names);
  }

 private:
  int32_t PointCount() const;
  TMDODashChartLegends legends_;
};
#pragma GCC diagnostic pop

}  // namespace kuv::Reports
