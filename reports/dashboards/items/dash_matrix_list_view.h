#pragma once
// TMDODashMatrixListView: a matrix item drawn as a flat list: the cols items
// become the row axis's fields and the grid lays them out as a list; its
// cube has no facts.
#include <string>
#include <vector>

#include "reports/dashboards/items/dash_matrix_view.h"

namespace kuv::Reports {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TMDODashMatrixListView : public TMDODashMatrixView {
 public:
  using TMDODashMatrixView::TMDODashMatrixView;

  std::string GetTypeName() override { return "dash.matrixlist"; }
  void ListCubeFacts(std::vector<std::string>&) override {}
  void BuildAxes() override;
  void AttachMatrixControl() override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDODashMatrixListView");
    TMDODashMatrixView::AddClassNames(names);
  }
};
#pragma GCC diagnostic pop

}  // namespace kuv::Reports
