#pragma once
// A floating sub-grid: a grid of its owner's class showing the rows of a
// nested dataset field in a window of its own, floated beside the owner's
// current cell (docked nowhere). The owner keeps one per nested dataset and
// frees them all when its link changes activity.
#include <memory>

#include "platform/controls/form.h"
#include "platform/data/data_source.h"

namespace kuv {

class TCustomHLGrid;

class TFloatingSubGrid {
 public:
  // The grid shows nested through a data source of its own, inside the window.
  TFloatingSubGrid(std::unique_ptr<TCustomHLGrid> grid, TDataSet& nested);
  ~TFloatingSubGrid();
  TFloatingSubGrid(const TFloatingSubGrid&) = delete;
  TFloatingSubGrid& operator=(const TFloatingSubGrid&) = delete;

  TForm& Window() { return window_; }
  TCustomHLGrid& Grid() { return *grid_; }
  TDataSource& Source() { return source_; }
  TDataSet* DataSet() const { return source_.DataSet(); }
  // Shows the window and gives the grid the focus.
  void Show();

 private:
  TForm window_;
  TDataSource source_;
  std::unique_ptr<TCustomHLGrid> grid_;
};

}  // namespace kuv
