/*
 * Shows, moves, hides and paints the caption window. ShowAt must come before MoveTo, which takes
 * its width from the rectangle ShowAt stored but uses the fixed height. Both make sure the window
 * handle exists before they show the window.
 */
#include "reports/dashboards/items/feedback_item.h"

#include "platform/controls/top_level_windows.h"

namespace kuv::Reports {

namespace {

constexpr int kFeedbackFrameWidth = 2;

}  // namespace

void TMDOFeedBackItem::ShowAt(const TRect& rect) {
  shownAt_ = rect;
  SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
  HandleNeeded();
  ShowTopLevelWindow(*this, false);
}

void TMDOFeedBackItem::MoveTo(int32_t x, int32_t y) {
  SetBounds(x, y, shownAt_.Width(), kHeight);
  HandleNeeded();
  SetWindowTopMost(*this, true);
  ShowTopLevelWindow(*this, false);
}

void TMDOFeedBackItem::HideWindow() {
  // Hiding must not create a window that was never shown.
  if (HandleAllocated()) HideTopLevelWindow(*this);
}

void TMDOFeedBackItem::DrawPicture(TDeviceContext& dc) {
  const int w = Width();
  const int h = Height();
  if (w <= 0 || h <= 0) return;
  TPath frame;
  // In a 100 x 30 window the path runs from (1, 1) to (99, 29), and the two-pixel stroke ends
  // exactly at the window's edges.
  const double in = kFeedbackFrameWidth / 2.0;  // the pen's middle, so the whole stroke lies inside
  frame.MoveTo(in, in).LineTo(w - in, in).LineTo(w - in, h - in).LineTo(in, h - in).Close();
  dc.SaveDC();
  dc.State().Pen = {clRed, kFeedbackFrameWidth, TPenStyle::psDashDot, true, TPenCap::pcFlat, TPenJoin::pjMiter};
  dc.DrawPath(frame, false, true);
  dc.RestoreDC();
  dc.State().Font = Font();
  dc.State().TextColor = ColorToRGB(Font().Color);
  dc.State().BkMode = TBkMode::bmTransparent;
  const TPoint extent = dc.TextExtent(Caption());
  dc.TextOut((w - extent.X) / 2, (h - extent.Y) / 2, Caption());
}

}  // namespace kuv::Reports
