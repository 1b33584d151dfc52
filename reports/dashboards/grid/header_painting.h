#pragma once
// Paints laid-out member headers through a pane's adapter: column headers
// and row headers as captions of the cell painter, list-layout rows as
// header buttons on their indented rectangles; a selected header shows
// selected when the grid is a table of values, the header under the mouse
// hot. A caption that finds no room
// across a tall, narrow header also stands up along it in the rotated font.
#include <cstdint>
#include <vector>

#include "platform/graphics/canvas.h"
#include "reports/dashboards/grid/grid_control_adapter.h"
#include "reports/dashboards/grid/header_cells.h"

namespace kuv {

struct THeaderPaintOptions {
  bool RowAxis = true;
  bool ListLayout = false;
  // Selection shows only in the table of values.
  bool ShowSelection = false;
  std::vector<int32_t> Selection;
  // The section under the mouse (-1: none) paints hot.
  int32_t HotSection = -1;
  // The cell kind of each level's field (list layout; level -1 uses 0).
  std::vector<uint8_t> LevelCellKinds;
  // The grid's font turned 90 degrees; nullptr: no rotated captions.
  const TCanvasFont* VerticalFont = nullptr;
};

void PaintHeaderCells(TGridControlAdapter& adapter, TCanvas& canvas, TkuvAxis& axis, const THeaderLayout& layout,
                      const THeaderPaintOptions& options);

}  // namespace kuv
