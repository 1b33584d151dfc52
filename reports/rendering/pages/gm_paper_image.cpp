/*
 * Shows one page as a centred sheet, working in two coordinate systems: client pixels for the
 * sheet, shadow and mouse, and 600 units per inch for the page, margins and grid. Painting maps
 * the second onto the first, so zoom changes only the mapping and not the drawing code. Mouse
 * positions go the other way, from pixels to page inches, before handlers see them. The page and
 * its decorations are held by plain pointers that this control does not delete.
 */
#include "reports/rendering/pages/gm_paper_image.h"

#include <cmath>

namespace kuv {

namespace {

constexpr int32_t kScreenPpi = 96;

int32_t Round(Extended x) { return int32_t(std::lrint(x)); }

}  // namespace

// Capturing the mouse keeps moves and the release coming here when a drag leaves the control.
TGmPaperImage::TGmPaperImage() { SetControlStyle(ControlStyle() | csCaptureMouse); }

// The size is copied here, so a page resized later needs another call before the sheet follows. A
// null page gives an empty sheet.
void TGmPaperImage::SetPage(TGmPage* page) {
  page_ = page;
  pageSize_ = page ? TGmExtPoint{page->Width, page->Height} : TGmExtPoint{};
  Invalidate();
}

// Calls nest, and one without a matching BeginUpdate is ignored.
void TGmPaperImage::EndUpdate() {
  if (updateCount_ > 0 && --updateCount_ == 0) Invalidate();
}

TPoint TGmPaperImage::SheetSize() const {
  // At zoom 20 the scale is 19.2 pixels per inch, so an 8.5 by 11 inch page becomes 163 by 211.
  Extended scale = Extended(kScreenPpi) * Zoom / 100;
  return {Round(pageSize_.X * scale), Round(pageSize_.Y * scale)};
}

TRect TGmPaperImage::SheetRect() const {
  TPoint size = SheetSize();
  // Centres the sheet between the gutters: a 400 pixel wide control with gutters of 30 puts a 163
  // pixel sheet at 118. A sheet wider than the space starts left of the gutter.
  int32_t left = (Width() - Gutter.Left - Gutter.Right - size.X) / 2 + Gutter.Left;
  int32_t top = (Height() - Gutter.Top - Gutter.Bottom - size.Y) / 2 + Gutter.Top;
  return {left, top, left + size.X, top + size.Y};
}

TGmExtPoint TGmPaperImage::PageInches(int32_t x, int32_t y) const {
  TRect sheet = SheetRect();
  Extended scale = Extended(kScreenPpi) * Zoom / 100;
  // The edge is tested first so that it gives exactly 0 even at zoom 0, where the division would
  // be 0 by 0.
  return {x == sheet.Left ? 0 : (x - sheet.Left) / scale, y == sheet.Top ? 0 : (y - sheet.Top) / scale};
}

void TGmPaperImage::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  TGmExtPoint at = PageInches(x, y);
  // Stored before the handler runs, so a handler reading MousePos finds the same point it is
  // passed.
  MousePos.X.SetAsInches(at.X);
  MousePos.Y.SetAsInches(at.Y);
  if (OnPageMouseDown) OnPageMouseDown(this, button, shift, at.X, at.Y);
}

void TGmPaperImage::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TGraphicControl::MouseMove(shift, x, y);
  TGmExtPoint at = PageInches(x, y);
  MousePos.X.SetAsInches(at.X);
  MousePos.Y.SetAsInches(at.Y);
  if (OnPageMouseMove) OnPageMouseMove(this, shift, at.X, at.Y);
}

void TGmPaperImage::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TGraphicControl::MouseUp(button, shift, x, y);
  TGmExtPoint at = PageInches(x, y);
  if (OnPageMouseUp) OnPageMouseUp(this, button, shift, at.X, at.Y);
}

// Needs a page, which Paint checks before any call. It also sets the margins' ClipResolution.
// Right and bottom are measured from the far edges: a 0.5 inch right margin on 8.5 inches ends at
// 4800.
TRect TGmPaperImage::MarginRect(int32_t r) {
  Margins->ClipResolution = r;
  TGmExtRect m = Margins->Applied(page_->Orientation);
  return {Round(r * m.Left), Round(r * m.Top), Round((pageSize_.X - m.Right) * r), Round((pageSize_.Y - m.Bottom) * r)};
}

void TGmPaperImage::DrawMargins(TCanvas& canvas) {
  if (!Margins || !Margins->Visible()) return;
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.Pen = Margins->Pen();
  canvas.Rectangle(MarginRect(kPageResolution));
}

void TGmPaperImage::DrawGrid(TCanvas& canvas) {
  if (!PageGrid || PageGrid->GridStyle() == TGmGridStyle::gmNoGrid) return;
  Extended s = PageGrid->Spacing.AsInches();
  // Spacing divides the page size below, so zero must stop here.
  if (s <= 0) return;
  const int32_t r = kPageResolution;
  canvas.Pen = PageGrid->GridPen();
  // Rounding up can put the last line off the paper: 11 inches at 0.3 gives 37 rows, the last at
  // 6660 of 6600 units. The clip set in Paint hides it.
  int32_t columns = Round(pageSize_.X / s), rows = Round(pageSize_.Y / s);
  if (PageGrid->GridStyle() == TGmGridStyle::gmLines) {
    for (int32_t e = 1; e <= columns; ++e) {
      canvas.MoveTo(Round(e * s * r), 0);
      canvas.LineTo(Round(e * s * r), Round(r * pageSize_.Y));
    }
    for (int32_t f = 1; f <= rows; ++f) {
      canvas.MoveTo(0, Round(f * s * r));
      canvas.LineTo(Round(pageSize_.X * r), Round(f * s * r));
    }
    return;
  }
  for (int32_t e = 1; e <= columns; ++e)
    for (int32_t f = 1; f <= rows; ++f) canvas.SetPixel(Round(e * s * r), Round(f * s * r), canvas.Pen.Color);
}

// Works in client pixels, so it must run after the page mapping is restored. The bottom strip
// reaches past the right edge to fill the corner.
void TGmPaperImage::DrawShadow(TDeviceContext& dc, const TRect& sheet) {
  if (!Shadow || !Shadow->Visible()) return;
  int w = Shadow->Width();
  dc.State().Brush = {Shadow->Color(), false};
  dc.FillRect(TRect{sheet.Right, sheet.Top + w, sheet.Right + w, sheet.Bottom}.Offset(1, 1));
  dc.FillRect(TRect{sheet.Left + w, sheet.Bottom, sheet.Right + w, sheet.Bottom + w}.Offset(1, 1));
}

void TGmPaperImage::Paint() {
  TRect sheet = SheetRect();
  if (!page_ || updateCount_ > 0 || sheet.Width() <= 0 || sheet.Height() <= 0) return;
  TCanvas& canvas = Canvas();
  TDeviceContext& dc = *canvas.Handle();
  const TPoint paper{Round(pageSize_.X * kPageResolution), Round(pageSize_.Y * kPageResolution)};
  const TPenState paperPen{clGray, 1, TPenStyle::psSolid};
  dc.SaveDC();
  // The mode comes before the extents, which fixed mapping modes ignore.
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExtEx(paper.X, paper.Y);
  dc.SetViewportExtEx(sheet.Width(), sheet.Height());
  dc.SetViewportOrgEx(sheet.Left, sheet.Top);
  canvas.Brush = {clWhite, TBrushStyle::bsSolid};
  canvas.Pen = paperPen;
  canvas.Rectangle(0, 0, paper.X, paper.Y);
  // A second saved state holds the content clips, so they can be dropped before the outline is
  // drawn again over whatever the content covered.
  dc.SaveDC();
  dc.IntersectClipRect({0, 0, paper.X, paper.Y});
  if (Margins && Margins->ClipMargins()) dc.IntersectClipRect(MarginRect(kPageResolution));
  if (DrawContent) page_->DrawPage(canvas, kPageResolution, kPageResolution);
  DrawMargins(canvas);
  DrawGrid(canvas);
  dc.RestoreDC();
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.Pen = paperPen;
  canvas.Rectangle(0, 0, paper.X, paper.Y);
  dc.RestoreDC();
  DrawShadow(dc, sheet);
  if (!OnAfterPaint) return;
  // The handler draws in client pixels, clipped to the sheet.
  dc.SaveDC();
  dc.IntersectClipRect(sheet);
  canvas.Brush.Style = TBrushStyle::bsClear;
  OnAfterPaint(this, canvas);
  dc.RestoreDC();
}

}  // namespace kuv
