#include "client/framecontrols/frame_image_drawings.h"

namespace kuv {

namespace {

constexpr TColor kImageGrey = RGB(128, 128, 128);

// A point at (x, y) of a 10 x 10 grid laid over rect.
TPoint GridPoint(const TRect& rect, int x, int y) {
  return {rect.Left + x * rect.Width() / 10, rect.Top + y * rect.Height() / 10};
}

void DrawCross(TDeviceContext& dc, const TRect& r, TColor color) {
  dc.State().Pen = {color, std::max(1, r.Width() / 6), TPenStyle::psSolid};
  dc.Line(GridPoint(r, 2, 2), GridPoint(r, 8, 8));
  dc.Line(GridPoint(r, 8, 2), GridPoint(r, 2, 8));
}

void DrawPlus(TDeviceContext& dc, const TRect& r, TColor color) {
  dc.State().Pen = {color, std::max(1, r.Width() / 6), TPenStyle::psSolid};
  dc.Line(GridPoint(r, 5, 2), GridPoint(r, 5, 8));
  dc.Line(GridPoint(r, 2, 5), GridPoint(r, 8, 5));
}

void DrawMagnifier(TDeviceContext& dc, const TRect& r) {
  dc.State().Pen = {RGB(60, 60, 60), 1, TPenStyle::psSolid};
  dc.State().Brush = {clWhite, false};
  const TPoint from = GridPoint(r, 2, 2), to = GridPoint(r, 6, 6);
  dc.Ellipse({from.X, from.Y, to.X, to.Y});
  dc.Line(GridPoint(r, 6, 6), GridPoint(r, 8, 8));
}

void DrawPlay(TDeviceContext& dc, const TRect& r) {
  dc.State().Pen = {RGB(30, 120, 30), 1, TPenStyle::psSolid};
  dc.State().Brush = {RGB(60, 170, 60), false};
  dc.Polygon({GridPoint(r, 3, 2), GridPoint(r, 8, 5), GridPoint(r, 3, 8)});
}

void DrawHintMark(TDeviceContext& dc, const TRect& r) {
  dc.State().Pen = {RGB(40, 90, 170), 1, TPenStyle::psSolid};
  dc.State().Brush = {RGB(70, 130, 210), false};
  dc.Ellipse(r);
}

}  // namespace

void TFrameImageDrawing::Draw(TDeviceContext* dc, const TRect& rect) {
  dc->SaveDC();
  if (name_ == "FRAME_LOOKUP") DrawMagnifier(*dc, rect);
  else if (name_ == "FRAME_EXECUTE") DrawPlay(*dc, rect);
  else if (name_ == "FRAME_HINT") DrawHintMark(*dc, rect);
  else if (name_ == "FRAME_CLOSE") DrawCross(*dc, rect, kImageGrey);
  else if (name_ == "FRAME_CLOSE_BLACK") DrawCross(*dc, rect, clBlack);
  else if (name_ == "FRAME_ADD") DrawPlus(*dc, rect, kImageGrey);
  else if (name_ == "FRAME_ADD_BLACK") DrawPlus(*dc, rect, clBlack);
  dc->RestoreDC();
}

}  // namespace kuv
