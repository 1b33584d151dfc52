#pragma once
// The glue between the grid panes and the cell painter: a field button or
// member header is handed to the painter as one grid cell of the pane's
// adapter, its state bits set as below.
#include <cstdint>
#include <string>

#include "platform/graphics/canvas.h"
#include "reports/dashboards/grid/grid_control_adapter.h"

namespace kuv {

// part 0 paints "cell"; 1 and 2 paint "group" with bit 0x100 (1) or 0x80 (2).
// State: state, then 8 for row 0, 0x20 first column, 0x40 last column, 2 hot, 1 selected.
void DrawHeaderButton(TGridControlAdapter& adapter, TCanvas& canvas, const TRect& rect, int32_t state, int part,
                      bool selected, bool hot, bool lastColumn, bool firstColumn, int32_t row, int32_t col,
                      uint8_t cellKind, const std::string& text);
// A header button one pixel taller with the state 4 (0x2004 with b2000) and
// the bits of the named flags, in row 0; with arrow, the painter's
// "dropbutton" in the right 12 pixels of the rectangle shrunk by 1, and the
// caption's text kept left of it.
void DrawCellCaption(TGridControlAdapter& adapter, TCanvas& canvas, const TRect& rect, int part, bool selected,
                     bool b8000, bool b100, bool b80, bool b4000, bool arrow, bool b2000, bool lastColumn,
                     bool firstColumn, int32_t col, uint8_t cellKind, const std::string& text);

constexpr int kDropButtonWidth = 12;

}  // namespace kuv
