/*
 * Hosts a grid in a window of its own, with a data source set to the nested dataset.
 */
#include "client/grids/floating_sub_grid.h"

#include "client/grids/custom_hl_grid.h"

namespace kuv {

TFloatingSubGrid::TFloatingSubGrid(std::unique_ptr<TCustomHLGrid> grid, TDataSet& nested) : grid_(std::move(grid)) {
  window_.SetBorderStyle(TFormBorderStyle::bsSingle);
  source_.SetDataSet(&nested);
  grid_->SetParent(&window_);
  grid_->SetAlign(TAlign::alClient);
}

TFloatingSubGrid::~TFloatingSubGrid() {
  // Unlinked and freed while the window and source still exist.
  grid_->SetDataSource(nullptr);
  grid_.reset();
}

void TFloatingSubGrid::Show() {
  window_.Show();
  if (grid_->CanFocus()) grid_->SetFocus();
}

}  // namespace kuv
