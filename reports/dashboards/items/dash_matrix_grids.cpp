/*
 * Configures the grid variants and manages the cube each one shows. A derived constructor runs
 * after that of TMDODashMatrix, so its settings replace the table defaults. ownedCube_ holds the
 * cube while the base grid is merely told which one to show, so the grid is detached before a cube
 * is freed.
 */
#include "reports/dashboards/items/dash_matrix_grids.h"

#include "reports/dashboards/items/dash_walks.h"
#include "reports/model/md_page_layout.h"

namespace kuv::Reports {

TMDODashMatrix::TMDODashMatrix() {
  SetDisplayMode(kTableMode);
  SetListLayout(false);
  SetShowTotals(0);
}

TMDODashMatrix::~TMDODashMatrix() {
  // The base destructor runs after this body and must not find a cube that is already freed.
  SetCube(nullptr);
  ownedCube_.reset();
}

void TMDODashMatrix::SetOwnedCube(std::unique_ptr<TkuvCube> cube) {
  // The move below frees the old cube, so the grid lets go of it first.
  SetCube(nullptr);
  ownedCube_ = std::move(cube);
  SetCube(ownedCube_.get());
}

bool TMDODashMatrix::IsFieldOnAxes(const std::string& name) const {
  for (const TCubeGridAxis* axis : {&RowAxis(), &ColumnAxis()})
    if (axis->FieldsArea().ContainsColumn(name) || axis->MeasuresArea().ContainsColumn(name)) return true;
  return false;
}

TMDPageLayout* TMDODashMatrix::GetPageLayout() {
  for (TControl* control = GetLogicalParent(this); control; control = GetLogicalParent(control))
    if (auto* page = dynamic_cast<TMDPageLayout*>(control)) return page;
  return nullptr;
}

void TMDODashMatrix::SelectInPage(IMDPageItem* dataArea) {
  if (TMDPageLayout* page = GetPageLayout()) page->SelectItem(dataArea);
}

void TMDODashMatrix::DoEnter() {
  TkuvCubeGrid::DoEnter();
  if (OnEnterGrid) OnEnterGrid();
}

TMDODashMatrixLight::TMDODashMatrixLight() {
  SetListLayout(true);
  SetLegendMode(0);
}

TMDODashMatrixGraph::TMDODashMatrixGraph() {
  SetDisplayMode(0);
  SetListLayout(true);
  SetLegendMode(1);
}

TMDODashMatrixTitle::TMDODashMatrixTitle() {
  SetDisplayMode(kTitleMode);
  SetListLayout(true);
  SetLegendMode(1);
}

}  // namespace kuv::Reports
