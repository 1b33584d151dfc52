/*
 * Draws one part of a grid cell into a device context, reading text, font, colours and flags
 * through the cell's data interface. PaintGridCellPart is the entry: it picks a routine by part
 * name and, for cells and group rows, by the state flags. That routine builds the picture from the
 * small helpers for fills, edges, text and marks. Later drawing covers earlier drawing, so the
 * order of calls within a routine matters. Brush, pen, font and text colour are set as needed and
 * not put back afterwards.
 */
#include "client/ui/grid_cell_painter.h"

#include <cstring>

#include "client/ui/draw_helpers.h"
#include "client/ui/font_data.h"
#include "client/ui/grid_cell_data.h"
#include "platform/graphics/canvas.h"

namespace kuv {

namespace {

constexpr TColor kGridLineColor = RGB(216, 216, 216);
constexpr TColor kDropMarkColor = RGB(255, 0, 0);

// The right and bottom sides are exclusive: a strip one pixel high runs from Top to Top + 1.
void Fill(TDeviceContext& dc, const TRect& rect, TColor color) {
  dc.State().Brush = {color, false};
  dc.FillRect(rect);
}

// Raised: light top and left, shadowed bottom and right; sunken the other way.
void Edges(TDeviceContext& dc, const TRect& r, bool sunken) {
  const TColor light = sunken ? clBtnShadow : clBtnHighlight, dark = sunken ? clBtnHighlight : clBtnShadow;
  Fill(dc, {r.Left, r.Top, r.Right, r.Top + 1}, light);
  Fill(dc, {r.Left, r.Top, r.Left + 1, r.Bottom}, light);
  // The dark strips come second and so own the top right and bottom left corner pixels, which both
  // pairs cover.
  Fill(dc, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, dark);
  Fill(dc, {r.Right - 1, r.Top, r.Right, r.Bottom}, dark);
}

// A box of the face colour with its edges; the edges cover the outer pixels, so only the inside takes the face.
void EdgedBox(TDeviceContext& dc, const TRect& r, TColor face, bool sunken) {
  Fill(dc, {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, face);
  Edges(dc, r, sunken);
}

TCanvasFont CellFont(IGridCellData& cell) {
  IntfPtr<IFontData> data;
  cell.GetFont(data);
  return CanvasFontOf(data.get());
}

// A cell that hands out no string counts as having empty text.
std::string CellText(IGridCellData& cell) {
  IntfPtr<IString> text;
  cell.GetText(text);
  return text ? IStringToStr(text.get()) : std::string();
}

// One line, vertically centred, inset on both sides, in the cell's alignment.
void Text(TDeviceContext& dc, IGridCellData& cell, TRect box, TColor override, const std::string& text) {
  if (text.empty()) return;
  const TCanvasFont font = CellFont(cell);
  dc.State().Font = font;
  dc.State().TextColor = override != clNone ? override : font.Color;
  dc.State().BkMode = TBkMode::bmTransparent;
  // A box 100 pixels wide leaves 94 for the text.
  box = {box.Left + kCellTextInset, box.Top, box.Right - kCellTextInset, box.Bottom};
  const int32_t alignment = cell.GetAlignment();
  const uint32_t align = alignment == 1 ? DT_RIGHT : alignment == 2 ? DT_CENTER : DT_LEFT;
  // Prefix handling is off so that an ampersand in the data shows as itself; text too long for the
  // box ends in dots.
  dc.DrawText(text, box, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// A small triangle at the right of a sorted title: up ascending, down descending.
void SortMark(TDeviceContext& dc, const TRect& r, bool ascending) {
  // The mark spans r.Right - 14 to r.Right - 6, inside the 16 pixels FixedCell keeps clear of
  // text.
  const int x = r.Right - 10, y = (r.Top + r.Bottom) / 2;
  dc.State().Pen = {clBtnShadow, 1, TPenStyle::psSolid};
  dc.State().Brush = {clBtnShadow, false};
  if (ascending) dc.Polygon({{x - 4, y + 2}, {x + 4, y + 2}, {x, y - 2}});
  else dc.Polygon({{x - 4, y - 2}, {x + 4, y - 2}, {x, y + 2}});
}

void DropMarks(TDeviceContext& dc, const TRect& r, int32_t state) {
  if (state & kCellDropLeft) Fill(dc, {r.Left, r.Top, r.Left + 2, r.Bottom}, kDropMarkColor);
  if (state & kCellDropRight) Fill(dc, {r.Right - 2, r.Top, r.Right, r.Bottom}, kDropMarkColor);
}

void CheckGlyph(TDeviceContext& dc, const TRect& r, bool checked) {
  const int left = r.Left + (r.Width() - kCheckGlyphSize) / 2, top = r.Top + (r.Height() - kCheckGlyphSize) / 2;
  DrawCheckBoxGlyph(dc, {left, top, left + kCheckGlyphSize, top + kCheckGlyphSize}, checked ? 1 : 0);
}

void FixedCell(TDeviceContext& dc, IGridCellData& cell, const TRect& r, int32_t state) {
  const TColor back = cell.GetBackgroundOverride();
  TColor face = back != clNone ? back : clBtnFace;
  // Lightening comes after the override, so an overridden face shows the hot state too.
  if (state & kCellHot) face = LightenColor(face, 40);
  EdgedBox(dc, r, face, state & kCellPressed);
  if (state & kCellIndicator) {
    CheckGlyph(dc, r, state & kCellChecked);
  } else {
    const bool sorted = state & (kCellSortAscending | kCellSortDescending);
    // The text gives way to the mark: its box ends 16 pixels early, and the inset in Text takes 3
    // more.
    TRect box = sorted ? TRect{r.Left, r.Top, r.Right - 16, r.Bottom} : r;
    Text(dc, cell, box, cell.GetFontOverride(), CellText(cell));
    if (sorted) SortMark(dc, r, state & kCellSortAscending);
  }
  DropMarks(dc, r, state);
}

void DataCell(TDeviceContext& dc, IGridCellData& cell, const TRect& r, int32_t state) {
  const bool chosen = state & kCellChecked;
  TColor back = cell.GetBackgroundOverride(), fore = cell.GetFontOverride();
  // An override comes first, then the checked colour, then a tint for the current row, then the
  // window colour.
  if (back == clNone) back = chosen ? clHighlight : (state & kCellSelected) ? BlendColors(clHighlight, clWindow, 15)
                                                                          : clWindow;
  // Checked cells get this text colour even when their background is overridden.
  if (fore == clNone && chosen) fore = clHighlightText;
  // Each pixel is filled once: writing the cell's pixels twice cost more than the extra fill call.
  Fill(dc, {r.Left, r.Top, r.Right - 1, r.Bottom - 1}, back);
  // The bottom line takes the corner and the right one stops above it. A 100 by 20 cell gets 1881
  // + 100 + 19 = 2000 pixels, each once.
  Fill(dc, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, kGridLineColor);
  Fill(dc, {r.Right - 1, r.Top, r.Right, r.Bottom - 1}, kGridLineColor);
  const std::string text = CellText(cell);
  // Only the exact text "1" counts as checked; empty text gives an unchecked box.
  if (cell.GetCellKind() == 2) CheckGlyph(dc, r, text == "1");
  else Text(dc, cell, r, fore, text);
  if (state & kCellFocused) {
    dc.State().Pen = {clWindowText, 1, TPenStyle::psDot};
    // The clear brush keeps the text under the dotted frame, and the inset keeps the frame off the
    // grid lines.
    dc.State().Brush = {clNone, true};
    dc.Rectangle({r.Left + 1, r.Top + 1, r.Right - 2, r.Bottom - 2});
  }
}

void GroupRow(TDeviceContext& dc, IGridCellData& cell, const TRect& r) {
  const TColor back = cell.GetBackgroundOverride();
  Fill(dc, r, back != clNone ? back : BlendColors(clBtnFace, clWindow, 60));
  Fill(dc, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, clBtnShadow);
  // Level 0 starts 10 pixels in, level 2 starts 30.
  const int indent = (cell.GetGroupLevel() + 1) * kGroupIndent;
  TCanvasFont font = CellFont(cell);
  // The caption is drawn here and not through Text, which would load the cell's font again without
  // the bold.
  font.Bold = true;
  dc.State().Font = font;
  dc.State().TextColor = cell.GetFontOverride() != clNone ? cell.GetFontOverride() : font.Color;
  dc.State().BkMode = TBkMode::bmTransparent;
  TRect box{r.Left + indent, r.Top, r.Right - 3, r.Bottom};
  dc.DrawText(CellText(cell), box, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// A grouping-panel item (a fixed "group" cell): a raised caption box, with a
// bar at the side a dragged item or title would drop on.
void GroupPanelItem(TDeviceContext& dc, IGridCellData& cell, const TRect& r, int32_t state) {
  constexpr int kDropMark = 2;
  // Colour overrides and the cell's alignment are not consulted for panel items.
  EdgedBox(dc, r, clBtnFace, false);
  TCanvasFont font = CellFont(cell);
  dc.State().Font = font;
  dc.State().TextColor = font.Color;
  dc.State().BkMode = TBkMode::bmTransparent;
  TRect box = r;
  dc.DrawText(CellText(cell), box, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (state & kCellDropLeft) Fill(dc, {r.Left, r.Top, r.Left + kDropMark, r.Bottom}, clHighlight);
  if (state & kCellDropRight) Fill(dc, {r.Right - kDropMark, r.Top, r.Right, r.Bottom}, clHighlight);
}

void DropButton(TDeviceContext& dc, const TRect& r, int32_t state) {
  EdgedBox(dc, r, (state & kCellPressed) ? BlendColors(clBtnShadow, clBtnFace, 40) : clBtnFace, state & kCellPressed);
  // The arrow's rows are 7, 5, 3 and 1 pixels wide. In a 16 by 16 button the middle is 8, 8: the
  // top row covers columns 5 to 11 at y = 7, and the tip is column 8 at y = 10.
  const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
  const TColor arrow = (state & kCellFiltered) ? clHighlight : clBtnText;
  // The outlined triangle (x - 3, y - 1), (x + 3, y - 1), (x, y + 2) as its
  // four rows of pixels: the same pixels, without a path per title.
  for (int row = 0; row < 4; ++row) Fill(dc, {x - 3 + row, y - 1 + row, x + 4 - row, y + row}, arrow);
}

}  // namespace

bool PaintGridCellPart(TDeviceContext& dc, IInterface* data, const TRect& rect, const char* part) {
  IntfPtr<IGridCellData> cell = Supports<IGridCellData>(data);
  if (!cell || part == nullptr) return false;
  const int32_t state = cell->GetState();
  if (std::strcmp(part, "cell") == 0) {
    // Answering true tells the caller the cell is dealt with although nothing was painted here;
    // the other parts do not ask.
    if (cell->CustomDraw()) return true;  // the application drew it
    if (state & (kCellFixed | kCellIndicator)) FixedCell(dc, *cell, rect, state);
    else DataCell(dc, *cell, rect, state);
  } else if (std::strcmp(part, "group") == 0) {
    // The fixed flag tells a grouping-panel item from a group row, as both arrive under the same
    // part name.
    if (state & kCellFixed) GroupPanelItem(dc, *cell, rect, state);
    else GroupRow(dc, *cell, rect);
  } else if (std::strcmp(part, "dropbutton") == 0) {
    DropButton(dc, rect, state);
  } else if (std::strcmp(part, "border") == 0) {
    dc.State().Pen = {clBtnShadow, 1, TPenStyle::psSolid};
    dc.State().Brush = {clNone, true};
    dc.Rectangle(rect);
  } else {
    return false;
  }
  return true;
}

}  // namespace kuv
