#pragma once
// The totals under and beside a cross-table: each non-fixed column's and
// row's cells read as numbers, where empty cells and texts that are no
// number count as nothing, written as the platform writes a float. A row's
// total adds only the cells of its cell field: the value-field columns
// after them (a price beside quantities) hold another kind of value. The
// boxes draw each total right-aligned in a frame over its column or row.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/canvas.h"

namespace kuv {

class TStringGrid;

// Per column (fixed columns get an empty text).
std::vector<std::string> ColumnTotals(const TStringGrid& grid);
// Per row, over the columns before `endCol` (fixed rows get an empty text).
std::vector<std::string> RowTotals(const TStringGrid& grid, int32_t endCol);

// The box under the grid, `height` high, filled with clBtnFace.
void PaintColumnTotals(TCanvas& canvas, TStringGrid& grid, const std::vector<std::string>& totals, TColor pen,
                       int32_t height);
// The box beside the grid; `width` grows to fit a total wider than it
// allows (text + 7) and keeps that width.
void PaintRowTotals(TCanvas& canvas, TStringGrid& grid, const std::vector<std::string>& totals, TColor pen,
                    int32_t& width, int32_t height);

}  // namespace kuv
