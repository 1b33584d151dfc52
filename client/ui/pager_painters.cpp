/*
 * Paints a pager part by part. Paint turns the data interface into a plain TPagerPaintInput, saves
 * the device context, picks a drawing routine by the part's name and restores the context, so the
 * helpers can change pen, brush and font freely. The horizontal painter answers four part names,
 * the vertical one two; another name draws nothing.
 */
#include "client/ui/pager_painters.h"

#include <cstring>
#include <string>

#include "client/ui/draw_helpers.h"
#include "client/ui/pager_painter_data.h"

namespace kuv {

namespace {

// The defaults stand when the data lacks the matching interface: button-face colour, neither
// selected nor focused, no caption.
struct TPagerPaintInput {
  TColor Color = clBtnFace;
  bool Selected = false;
  bool Focused = false;
  std::string Caption;
};

// The two interfaces are asked for separately: plain pager data gives the colour alone, and
// selector data without pager data still gives state and caption.
TPagerPaintInput ReadPagerData(IInterface* data) {
  TPagerPaintInput input;
  if (auto pager = Supports<IPagerPainterData>(data)) input.Color = pager->GetColor();
  if (auto selector = Supports<ISelectorPainterData>(data)) {
    input.Selected = selector->IsPressed();
    input.Focused = selector->IsFocused();
    IntfPtr<IString> caption;
    selector->GetCaption(caption);
    input.Caption = IStringToStr(caption.get());
  }
  return input;
}

void FillPagerRect(TDeviceContext& dc, TColor color, const TRect& rect) {
  dc.State().Brush = {color, false};
  dc.FillRect(rect);
}

// The upper half from top1 to top2, the lower half from bottom1 to bottom2, top to bottom.
void PagerHalves(TDeviceContext& dc, const TRect& r, TColor top1, TColor top2, TColor bottom1, TColor bottom2) {
  // With an odd height the lower half gets the extra row: Top 0 and height 21 give 10, so 10 rows
  // above and 11 below. Both halves use the same middle, so no gap opens between them.
  const int middle = r.Top + r.Height() / 2;
  GradientFillRect(dc, top1, top2, false, {r.Left, r.Top, r.Right, middle});
  GradientFillRect(dc, bottom1, bottom2, false, {r.Left, middle, r.Right, r.Bottom});
}

void PagerCaption(TDeviceContext& dc, const char* font, bool bold, const std::string& caption, TRect rect) {
  dc.State().Font.Name = font;
  dc.State().Font.Points = 8;
  dc.State().Font.Bold = bold;
  dc.State().TextColor = clBlack;
  dc.State().BkMode = TBkMode::bmTransparent;
  dc.DrawText(caption, rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void PaintHorzSelector(TDeviceContext& dc, const TPagerPaintInput& in, TRect r) {
  const TColor pen = DarkenColor(in.Color, 25);
  // One pixel wider, so the right edge, drawn at Right - 1, falls on the left edge of the tab that
  // follows and the two share one line.
  r.Right += 1;
  if (in.Selected) {
    PagerHalves(dc, r, clWhite, clWhite, DarkenColor(clWhite, 10), clWhite);
    FillPagerRect(dc, kPagerSelectedColor, {r.Left, r.Top + 1, r.Right, r.Top + 2});
  } else {
    // An unselected tab starts one pixel lower and gets a line along its bottom row; the selected
    // one has no such line and so runs into the page.
    r.Top += 1;
    PagerHalves(dc, r, LightenColor(in.Color, 80), LightenColor(in.Color, 5), DarkenColor(in.Color, 10), in.Color);
    dc.State().Pen = {pen, 1, TPenStyle::psSolid};
    dc.Line({r.Left, r.Bottom - 1}, {r.Right, r.Bottom - 1});
  }
  dc.State().Pen = {pen, 1, TPenStyle::psSolid};
  // The outline is left open at the bottom, or the selected tab would be cut off from its page.
  dc.MoveTo(r.Left, r.Bottom);
  dc.LineTo(r.Left, r.Top);
  dc.LineTo(r.Right - 1, r.Top);
  dc.LineTo(r.Right - 1, r.Bottom);
  PagerCaption(dc, "fPager", in.Selected, in.Caption, r);
  if (in.Selected && in.Focused) {
    dc.State().Pen = {clBlack, 1, TPenStyle::psDot};
    // Without a clear brush the rectangle would be filled over the caption just drawn.
    dc.State().Brush.Clear = true;
    dc.Rectangle({r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2});
  }
}

void PaintVertSelector(TDeviceContext& dc, const TPagerPaintInput& in, TRect r) {
  const TColor s = in.Selected ? kPagerSelectedColor : in.Color;
  // Insets the button so that neighbours do not touch: a selector from 0 to 100 across and 0 to 20
  // down gives 1 to 98 and 1 to 19.
  r = {r.Left + 1, r.Top + 1, r.Right - 2, r.Bottom - 1};
  PagerHalves(dc, r, LightenColor(s, 80), LightenColor(s, 5), DarkenColor(s, 10), s);
  const TColor edge = DarkenColor(s, 30);
  dc.State().Pen = {edge, 1, TPenStyle::psSolid};
  // The rectangle's right and bottom lie just outside it, so the outline runs along the last
  // column and row inside.
  const int right = r.Right - 1, bottom = r.Bottom - 1;
  dc.MoveTo(r.Left + 2, r.Top);
  dc.LineTo(right - 2, r.Top);
  dc.LineTo(right, r.Top + 2);
  dc.LineTo(right, bottom - 2);
  dc.LineTo(right - 2, bottom);
  dc.LineTo(r.Left + 2, bottom);
  dc.LineTo(r.Left, bottom - 2);
  dc.LineTo(r.Left, r.Top + 2);
  dc.LineTo(r.Left + 2, r.Top);
  // The signs point from each corner into the button: the first is 1 at the top and -1 at the
  // bottom, the second 1 at the left and -1 at the right.
  DrawRoundCorner(dc, edge, r.Left, 1, 1, r.Top);
  DrawRoundCorner(dc, edge, right, 1, -1, r.Top);
  DrawRoundCorner(dc, edge, r.Left, -1, 1, bottom);
  DrawRoundCorner(dc, edge, right, -1, -1, bottom);
  PagerCaption(dc, "Tahoma", in.Selected, in.Caption, r);
}

}  // namespace

void TPagerPainterHorz::Paint(IControl*, TDeviceContext* dc, IInterface* data, const TRect& rect, const char* part) {
  if (!dc) return;
  const TPagerPaintInput in = ReadPagerData(data);
  dc->SaveDC();
  if (std::strcmp(part, "pager-pre") == 0) {
    FillPagerRect(*dc, clBtnFace, rect);
  } else if (std::strcmp(part, "selector") == 0) {
    PaintHorzSelector(*dc, in, rect);
  } else if (std::strcmp(part, "pager-post") == 0) {
    dc->State().Pen = {DarkenColor(in.Color, 25), 1, TPenStyle::psSolid};
    dc->Line({rect.Left, rect.Top}, {rect.Right, rect.Top});
  } else if (std::strcmp(part, "page") == 0) {
    GradientFillRect(*dc, clWhite, clBtnFace, false, rect);
  }
  dc->RestoreDC();
}

void TPagerPainterVert::Paint(IControl*, TDeviceContext* dc, IInterface* data, const TRect& rect, const char* part) {
  if (!dc) return;
  const TPagerPaintInput in = ReadPagerData(data);
  dc->SaveDC();
  if (std::strcmp(part, "pager-pre") == 0) FillPagerRect(*dc, IsLowColorDisplay() ? clBtnShadow : in.Color, rect);
  else if (std::strcmp(part, "selector") == 0) PaintVertSelector(*dc, in, rect);
  dc->RestoreDC();
}

}  // namespace kuv
