#pragma once
// The built-in look of grid cells, read through IGridCellData: the parts
// "cell" (titles, the indicator with its check marks, data cells, check
// cells), "group" (a group row, indented by its level), "dropbutton" (a
// title's menu button) and "border" (the grid's frame). The state flags
// (grid_cell_data.h) decide faces, marks and colours; a colour the cell
// data overrides wins.
#include "client/ui/painter_interfaces.h"

namespace kuv {

// The indentation of a group row per level.
constexpr int kGroupIndent = 10;
// The room kept on either side of a cell's text: a column fits its text
// whole only when it is at least the text's width plus twice this.
constexpr int kCellTextInset = 3;

// Paints the part when data is a grid cell and part is one of the four;
// answers whether it did.
bool PaintGridCellPart(TDeviceContext& dc, IInterface* data, const TRect& rect, const char* part);

}  // namespace kuv
