// The grids' sample: a string grid scrolled to row 10 and column 3, with
// both scroll bars, their arrows, tracks and thumbs, and the corner between.
#include "client/ui/gallery_samples.h"
#include "platform/controls/string_grid.h"

namespace kuv {

namespace {

void DrawScrolledGridSample(TDeviceContext& dc) {
  TStringGrid grid;
  grid.SetBounds(0, 0, 240, 140);
  grid.SetColCount(8);
  grid.SetRowCount(20);
  grid.SetDefaultColWidth(50);
  grid.SetDefaultRowHeight(20);
  for (int32_t row = 0; row < 20; ++row)
    for (int32_t col = 0; col < 8; ++col) grid.SetCells(col, row, std::to_string(col) + "," + std::to_string(row));
  grid.SetTopRow(10);
  grid.SetLeftCol(3);
  grid.PaintTo(dc, 0, 0);
}

}  // namespace

std::vector<TGallerySample> GridSamples() { return {{"grid-scroll-bars", 240, 140, DrawScrolledGridSample}}; }

}  // namespace kuv
