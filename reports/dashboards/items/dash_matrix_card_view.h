/*
 * Specialises the matrix item so that its content is drawn by the title-tile grid: it replaces the
 * caption, the element name and the grid class, and takes everything else from the matrix view.
 */
#pragma once
// TMDODashMatrixCardView: a matrix item drawn as title tiles.
#include <memory>
#include <string>
#include <vector>

#include "reports/dashboards/items/dash_matrix_grids.h"
#include "reports/dashboards/items/dash_matrix_view.h"

namespace kuv::Reports {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TMDODashMatrixCardView : public TMDODashMatrixView {
 public:
  using TMDODashMatrixView::TMDODashMatrixView;

  std::string GetTypeCaption() override { return "Ficha"; }
  std::string GetTypeName() override { return "dash.matrixtitle"; }
  void CreateMatrixControl() override { SetGrid(std::make_unique<TMDODashMatrixTitle>()); }

 protected:
  // The own name goes in before the base call, so the list runs from the derived class to its
  // bases.
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDODashMatrixCardView");
    TMDODashMatrixView::AddClassNames(names);
  }
};
#pragma GCC diagnostic pop

}  // namespace kuv::Reports
