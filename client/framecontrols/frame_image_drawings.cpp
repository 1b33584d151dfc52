/*
 * Draws the frame images from lines and simple shapes, picked by resource name. Most helpers place
 * their points through GridPoint, so the pictures scale with the rectangle. They set pen and brush
 * without restoring them, because Draw saves the device state before the chosen helper and
 * restores it afterwards. A name that matches no branch draws nothing.
 */
#include "client/framecontrols/frame_image_drawings.h"

namespace kuv {

namespace {

constexpr TColor kImageGrey = RGB(128, 128, 128);

// A point at (x, y) of a 10 x 10 grid laid over rect.
TPoint GridPoint(const TRect& rect, int x, int y) {
  // Multiplying before dividing keeps the precision: with Left 100 and width 12, x = 2 gives 102
  // and x = 8 gives 109, whereas 2 / 10 alone would be 0.
  return {rect.Left + x * rect.Width() / 10, rect.Top + y * rect.Height() / 10};
}

void DrawCross(TDeviceContext& dc, const TRect& r, TColor color) {
  // Width 12 gives a pen of 2; below 6 the division gives 0, so the minimum of 1 applies.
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
  // The handle starts at the lower right corner of the box around the lens.
  const TPoint from = GridPoint(r, 2, 2), to = GridPoint(r, 6, 6);
  dc.Ellipse({from.X, from.Y, to.X, to.Y});
  dc.Line(GridPoint(r, 6, 6), GridPoint(r, 8, 8));
}

void DrawPlay(TDeviceContext& dc, const TRect& r) {
  dc.State().Pen = {RGB(30, 120, 30), 1, TPenStyle::psSolid};
  dc.State().Brush = {RGB(60, 170, 60), false};
  // The base stands at x = 3 and the tip points right at x = 8.
  dc.Polygon({GridPoint(r, 3, 2), GridPoint(r, 8, 5), GridPoint(r, 3, 8)});
}

// A filled triangle pointing up (prior) or down (next): the dock is upright.
void DrawArrow(TDeviceContext& dc, const TRect& r, bool up) {
  dc.State().Pen = {RGB(40, 60, 110), 1, TPenStyle::psSolid};
  dc.State().Brush = {RGB(70, 100, 170), false};
  if (up)
    dc.Polygon({GridPoint(r, 2, 7), GridPoint(r, 5, 3), GridPoint(r, 8, 7)});
  else
    dc.Polygon({GridPoint(r, 2, 3), GridPoint(r, 8, 3), GridPoint(r, 5, 7)});
}

// A small table: a header band over three rows of two cells.
void DrawGrid(TDeviceContext& dc, const TRect& r) {
  dc.State().Pen = {RGB(90, 90, 90), 1, TPenStyle::psSolid};
  dc.State().Brush = {clWhite, false};
  const TPoint from = GridPoint(r, 1, 2), to = GridPoint(r, 9, 9);
  dc.Rectangle({from.X, from.Y, to.X, to.Y});
  dc.State().Brush = {RGB(185, 157, 127), false};
  const TPoint band = GridPoint(r, 9, 4);
  // The inset of 1 spares the outline drawn before: in a 20 by 20 rectangle at 0, 0 the band fills
  // 3, 5 to 17, 8.
  dc.FillRect({from.X + 1, from.Y + 1, band.X - 1, band.Y});
  for (int y : {4, 6})
    dc.Line(GridPoint(r, 1, y), GridPoint(r, 9, y));
  // The divider starts at y = 4, which leaves the header band undivided.
  dc.Line(GridPoint(r, 5, 4), GridPoint(r, 5, 9));
}

void DrawHintMark(TDeviceContext& dc, const TRect& r) {
  dc.State().Pen = {RGB(40, 90, 170), 1, TPenStyle::psSolid};
  dc.State().Brush = {RGB(70, 130, 210), false};
  // This one skips the grid and fills the whole rectangle, which the hint button makes only 8
  // pixels wide.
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
  else if (name_ == "FRAME_BUTTON1") DrawArrow(*dc, rect, true);
  else if (name_ == "FRAME_BUTTON2") DrawArrow(*dc, rect, false);
  else if (name_ == "FRAME_BUTTON3") DrawPlus(*dc, rect, RGB(30, 130, 30));
  else if (name_ == "FRAME_BUTTON4") DrawCross(*dc, rect, RGB(180, 30, 30));
  else if (name_ == "FRAME_GRID") DrawGrid(*dc, rect);
  dc->RestoreDC();
}

}  // namespace kuv
