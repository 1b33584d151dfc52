/*
 * Draws a header cell or a drop button from the state bits, text and font that the control
 * reports. Paint picks the routine by part name, and PaintCell works from back to front:
 * background, borders, check box, filter mark, caption. Nothing is remembered between calls. The
 * routines set the pen, brush and font they need on the device context and do not put the old ones
 * back.
 */
#include "reports/dashboards/grid/cube_grid_painter.h"

#include <algorithm>
#include <cstring>

#include "client/ui/draw_helpers.h"
#include "client/ui/font_data.h"
#include "reports/dashboards/grid/cube_grid_defaults.h"
#include "reports/dashboards/grid/header_cell.h"
#include "reports/dashboards/grid/painter_cell.h"

namespace kuv {

namespace {

// The look, in one place.
struct TCubeGridLook {
  TColor Fill = kBackgroundShade;
  TColor SelectedFill = RGB(204, 228, 247);
  TColor HotFill = RGB(229, 241, 251);
  TColor HotButtonFill = RGB(216, 234, 249);
  TColor Line = kLineShade;
  TColor Text = RGB(51, 51, 51);
  TColor FilterMark = RGB(38, 69, 110);
  TColor Arrow = kDarkShade;
  int TextInset = 3;
  // A header over several rows keeps its caption in the first of them.
  int TextRowHeight = 25;
  int FilterMarkSize = 6;
  int ArrowHalfWidth = 3;
};
constexpr TCubeGridLook kLook;

void Fill(TDeviceContext& dc, const TRect& rect, TColor color) {
  dc.State().Brush = {color, false};
  dc.FillRect(rect);
}

// The order of the tests is the priority when several bits are set: selected wins over a hot
// button, and that over hot.
TColor Background(int32_t state) {
  if (state & kGridCellSelected) return kLook.SelectedFill;
  if (state & kGridCellHotButton) return kLook.HotButtonFill;
  if (state & kGridCellHot) return kLook.HotFill;
  return kLook.Fill;
}

void PaintCell(TDeviceContext& dc, IPainterCell& cell, const TRect& rect) {
  const int32_t state = cell.GetState();
  Fill(dc, rect, Background(state));
  // Borders along the right and bottom edges.
  Fill(dc, {rect.Right - 1, rect.Top, rect.Right, rect.Bottom}, kLook.Line);
  Fill(dc, {rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom}, kLook.Line);
  // A cell 75 pixels high centres its caption in the top 25, while one of 20 uses its full height.
  TRect box{rect.Left + kLook.TextInset, rect.Top, rect.Right - kLook.TextInset,
           std::min(rect.Bottom, rect.Top + kLook.TextRowHeight)};
  // The drop button (and the filter mark above it) lie over the right end.
  if (state & kGridCellDropButton) box.Right = rect.Right - 1 - kDropButtonWidth - 1;
  if (state & kGridCellCheckBox) {
    const TRect glyph{box.Left, rect.Top, box.Left + kCheckGlyphSize, rect.Bottom};
    DrawCheckBoxGlyph(dc, glyph, (state & kGridCellChecked) ? 1 : 0);
    // The caption starts after the glyph, so it is never drawn over the check box.
    box.Left = glyph.Right + kLook.TextInset;
  }
  if (state & kGridCellFiltered) {
    const int s = kLook.FilterMarkSize;
    dc.State().Pen = {kLook.FilterMark, 1, TPenStyle::psSolid};
    dc.State().Brush = {kLook.FilterMark, false};
    // A triangle in the top right corner, inside the border: with a right edge of 100 and a top of
    // 0 its corners are (93, 0), (99, 0) and (99, 6).
    dc.Polygon({{rect.Right - 1 - s, rect.Top}, {rect.Right - 1, rect.Top}, {rect.Right - 1, rect.Top + s}});
  }
  // Cells without text still get everything drawn above.
  if (cell.GetNoText()) return;
  IntfPtr<IString> text;
  cell.GetText(text);
  IntfPtr<IFontData> font;
  cell.GetFont(font);
  dc.State().Font = CanvasFontOf(font.get());
  dc.State().TextColor = kLook.Text;
  dc.State().BkMode = TBkMode::bmTransparent;
  const uint32_t align = (state & kGridCellNumber) ? DT_RIGHT : 0;
  dc.DrawText(IStringToStr(text.get()), box, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | align);
}

void PaintDropButton(TDeviceContext& dc, const TRect& rect) {
  const int cx = rect.Right - kDropButtonWidth / 2, cy = (rect.Top + rect.Bottom) / 2;
  const int h = kLook.ArrowHalfWidth;
  dc.State().Pen = {kLook.Arrow, 1, TPenStyle::psSolid};
  dc.State().Brush = {kLook.Arrow, false};
  // The arrow points down: around a middle of 12 its flat edge lies at 11 and its tip at 14.
  dc.Polygon({{cx - h, cy - 1}, {cx + h, cy - 1}, {cx, cy + h - 1}});
}

}  // namespace

void TCubeGridPainter::Paint(IControl* control, TDeviceContext* dc, IInterface*, const TRect& rect, const char* part) {
  // Even the drop button needs a control that offers IPainterCell, though its drawing does not
  // read the cell. Unknown part names draw nothing.
  IntfPtr<IPainterCell> cell = Supports<IPainterCell>(control);
  if (!dc || !cell || !part) return;
  if (std::strcmp(part, "dropbutton") == 0) PaintDropButton(*dc, rect);
  else if (std::strcmp(part, "cell") == 0 || std::strcmp(part, "group") == 0) PaintCell(*dc, *cell, rect);
}

}  // namespace kuv
