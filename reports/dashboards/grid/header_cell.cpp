/*
 * Copies one header's geometry, text and flags into the pane's adapter, then has the adapter paint
 * it. DrawCellCaption translates its flags into state bits and passes them to DrawHeaderButton,
 * which adds the position bits and picks the cell or group part. The adapter keeps its values
 * after that call, so painting the drop button only needs a new rectangle.
 */
#include "reports/dashboards/grid/header_cell.h"

namespace kuv {

void DrawHeaderButton(TGridControlAdapter& adapter, TCanvas& canvas, const TRect& rect, int32_t state, int part,
                      bool selected, bool hot, bool lastColumn, bool firstColumn, int32_t row, int32_t col,
                      uint8_t cellKind, const std::string& text) {
  adapter.Canvas = &canvas;
  adapter.SetFont(&canvas.Font);
  adapter.Kind = cellKind;
  adapter.Level = col;
  adapter.Index = row;
  adapter.Rect = rect;
  adapter.Text = text;
  adapter.NoText = text.empty();
  adapter.ClearState();
  adapter.IncludeState(state);
  if (row == 0) adapter.IncludeState(kGridCellFirstRow);
  if (firstColumn) adapter.IncludeState(kGridCellFirstColumn);
  if (lastColumn) adapter.IncludeState(kGridCellLastColumn);
  if (hot) adapter.IncludeState(kGridCellHot);
  if (selected) adapter.IncludeState(kGridCellSelected);
  adapter.CellStyle = 0;
  adapter.Colour = clNone;
  adapter.Colour2 = 0;
  if (part == 0) {
    adapter.PaintCellPart();
    return;
  }
  // The incoming state may carry both group bits, so both are dropped before the one for this part
  // is set; a part other than 0 and 1 counts as right.
  adapter.ExcludeState(kGridCellGroupLeft | kGridCellGroupRight);
  adapter.IncludeState(part == 1 ? kGridCellGroupLeft : kGridCellGroupRight);
  adapter.PaintGroupPart();
}

void DrawCellCaption(TGridControlAdapter& adapter, TCanvas& canvas, const TRect& rect, int part, bool selected,
                     bool b8000, bool b100, bool b80, bool b4000, bool arrow, bool b2000, bool lastColumn,
                     bool firstColumn, int32_t col, uint8_t cellKind, const std::string& text) {
  int32_t state = b2000 ? kGridCellFixed | kGridCellHotButton : kGridCellFixed;
  if (b4000) state |= kGridCellFiltered;
  if (b8000) state |= kGridCellMarked;
  if (b100) state |= kGridCellGroupLeft;
  if (b80) state |= kGridCellGroupRight;
  if (selected) state |= kGridCellSelected;
  if (arrow) state |= kGridCellDropButton;
  const TRect taller{rect.Left, rect.Top, rect.Right, rect.Bottom + 1};
  DrawHeaderButton(adapter, canvas, taller, state, part, selected, false, lastColumn, firstColumn, 0, col, cellKind,
                   text);
  if (!arrow) return;
  // Measured from the original rectangle, not the taller one: {0, 0, 100, 20} gives {87, 1, 99,
  // 19}.
  adapter.Rect = {rect.Right - 1 - kDropButtonWidth, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
  adapter.PaintDropButton();
}

}  // namespace kuv
