/*
 * Adds up the numeric cells of a grid and paints the results in strips outside it. Totals are
 * computed first, as texts indexed by grid column or row, and the paint functions take the same
 * vectors back with those indices. Painting asks the grid where its cells currently lie, so the
 * boxes follow scrolling and sizing. Both painters stop at the shorter of grid and vector, so
 * totals computed before the grid grew are still usable.
 */
#include "client/grids/cross_tab_totals.h"

#include <algorithm>

#include "platform/controls/string_grid.h"
#include "platform/values/number_format.h"
#include "platform/values/typed_number.h"

namespace kuv {

namespace {

// Sums the cells along one line; texts that are no number add nothing.
template <class CellAt>
std::string Sum(int32_t from, int32_t count, CellAt cellAt) {
  double sum = 0;
  for (int32_t i = from; i < count; ++i)
    if (const std::optional<double> value = ReadTypedNumber(cellAt(i))) sum += *value;
  return FloatToStr(sum, DisplaySeparators());
}

void DrawTotal(TCanvas& canvas, const TRect& box, const std::string& text, int32_t insetX, int32_t insetY) {
  // The clear brush keeps Rectangle from painting over the strip's fill. Solid is set back
  // afterwards for whatever is filled next.
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.Rectangle(box);
  TRect inner{box.Left + insetX, box.Top + insetY, box.Right - insetX, box.Bottom - insetY};
  canvas.DrawText(text, inner, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
  canvas.Brush.Style = TBrushStyle::bsSolid;
}

void FillBox(TCanvas& canvas, int32_t width, int32_t height) {
  canvas.Brush.Color = clBtnFace;
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.FillRect({0, 0, width, height});
}

bool Shown(const TRect& cell) { return cell.Right > cell.Left && cell.Bottom > cell.Top; }

}  // namespace

std::vector<std::string> ColumnTotals(const TStringGrid& grid) {
  std::vector<std::string> totals(static_cast<size_t>(grid.ColCount()));
  for (int32_t c = grid.FixedCols(); c < grid.ColCount(); ++c)
    totals[static_cast<size_t>(c)] = Sum(grid.FixedRows(), grid.RowCount(), [&](int32_t r) { return grid.Cells(c, r); });
  return totals;
}

std::vector<std::string> RowTotals(const TStringGrid& grid, int32_t endCol) {
  std::vector<std::string> totals(static_cast<size_t>(grid.RowCount()));
  // An `endCol` past the last column is cut to the column count. One at or before the fixed
  // columns leaves nothing to add, and the row's total is that of zero.
  const int32_t end = std::min(endCol, grid.ColCount());
  for (int32_t r = grid.FixedRows(); r < grid.RowCount(); ++r)
    totals[static_cast<size_t>(r)] = Sum(grid.FixedCols(), end, [&](int32_t c) { return grid.Cells(c, r); });
  return totals;
}

void PaintColumnTotals(TCanvas& canvas, TStringGrid& grid, const std::vector<std::string>& totals, TColor pen,
                       int32_t height) {
  FillBox(canvas, grid.Width(), height);
  canvas.Pen.Color = pen;
  for (int32_t c = grid.FixedCols(); c < grid.ColCount() && c < static_cast<int32_t>(totals.size()); ++c) {
    const TRect cell = grid.CellRect(c, grid.TopRow());
    if (!Shown(cell)) continue;
    DrawTotal(canvas, {cell.Left - 1, 1, cell.Right + 1, height - 1}, totals[static_cast<size_t>(c)], 3, 2);
  }
}

void PaintRowTotals(TCanvas& canvas, TStringGrid& grid, const std::vector<std::string>& totals, TColor pen,
                    int32_t& width, int32_t height) {
  // Measuring comes before any drawing, because the fill and the frames use the final width. At
  // width 60 a text of 53 leaves 60, and one of 58 widens it to 65.
  for (int32_t r = grid.FixedRows(); r < grid.RowCount() && r < static_cast<int32_t>(totals.size()); ++r) {
    const int32_t text = canvas.TextWidth(totals[static_cast<size_t>(r)]);
    if (text >= width - 7) width = text + 7;
  }
  FillBox(canvas, width, height);
  canvas.Pen.Color = pen;
  for (int32_t r = grid.FixedRows(); r < grid.RowCount() && r < static_cast<int32_t>(totals.size()); ++r) {
    const TRect cell = grid.CellRect(grid.LeftCol(), r);
    if (!Shown(cell)) continue;
    DrawTotal(canvas, {1, cell.Top - 1, width - 1, cell.Bottom + 1}, totals[static_cast<size_t>(r)], 2, 2);
  }
}

}  // namespace kuv
