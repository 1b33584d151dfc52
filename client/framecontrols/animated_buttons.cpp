/*
 * Shows hover by polling the pointer. MouseMove sets the flag and starts the timer, whose ticks
 * run CheckPointer until the pointer is outside and then stop. Paint only reads the flag, so
 * Invalidate follows each change of it.
 */
#include "client/framecontrols/animated_buttons.h"

#include "platform/controls/input_events.h"

namespace kuv {

TAnimatedButton::TAnimatedButton(TFrameImage normal, TFrameImage hover) : normal_(normal), hover_image_(hover) {
  timer_.SetEnabled(false);
  timer_.SetInterval(kHoverInterval);
  timer_.OnTimer = [this](TTimer*) { CheckPointer(); };
}

void TAnimatedButton::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TGraphicControl::MouseMove(shift, x, y);
  hover_ = true;
  Invalidate();
  timer_.SetEnabled(true);
}

void TAnimatedButton::CheckPointer() {
  const TPoint at = ScreenToClient(CursorPos());
  const TRect client = ClientRect();
  // Right and bottom are exclusive: in a client area 18 wide, x = 17 is inside and x = 18 is
  // outside.
  if (at.X >= client.Left && at.X < client.Right && at.Y >= client.Top && at.Y < client.Bottom) return;
  hover_ = false;
  Invalidate();
  timer_.SetEnabled(false);
}

void TAnimatedButton::Paint() {
  (hover_ ? hover_image_ : normal_).Get()->Draw(Canvas().Handle(), ImageRect());
}

TAddButton::TAddButton() : TAnimatedButton(TFrameImage::Add, TFrameImage::AddBlack) {
  SetBounds(Left(), Top(), 18, 17);
}

}  // namespace kuv
