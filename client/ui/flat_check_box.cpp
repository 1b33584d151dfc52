/*
 * Keeps a check box's state and repaints it through the standard painter. The setters store a
 * value and invalidate, so the picture changes at the next paint; Toggle, reached from a click or
 * the space key, paints at once and holds its caller until the animation ends. Paint reads the
 * current state, the previous one and animationPos_ together, so Toggle sets all three before its
 * first picture.
 */
#include "client/ui/flat_check_box.h"

#include "client/ui/parent_background.h"
#include "client/ui/std_painter.h"
#include "platform/controls/window_clock.h"

namespace kuv {

TFlatCheckBox::TFlatCheckBox() {
  SetTabStop(true);
  SetControlStyle(ControlStyle() & ~csDoubleClicks);
}

void TFlatCheckBox::SetState(TCheckBoxState state) {
  state_ = state;
  Invalidate();
}

void TFlatCheckBox::SetAlignment(TLeftRight alignment) {
  alignment_ = alignment;
  Invalidate();
}

void TFlatCheckBox::SetAllowGrayed(bool allowGrayed) {
  allowGrayed_ = allowGrayed;
  Invalidate();
}

void TFlatCheckBox::SetLabeless(bool labeless) {
  labeless_ = labeless;
  Invalidate();
}

void TFlatCheckBox::SetCaption(const std::string& caption) {
  caption_ = caption;
  Invalidate();
}

void TFlatCheckBox::Toggle() {
  previousState_ = state_;
  animationPos_ = 0;
  switch (state_) {
    case TCheckBoxState::cbUnchecked:
      state_ = allowGrayed_ ? TCheckBoxState::cbGrayed : TCheckBoxState::cbChecked;
      break;
    case TCheckBoxState::cbChecked: state_ = TCheckBoxState::cbUnchecked; break;
    case TCheckBoxState::cbGrayed: state_ = TCheckBoxState::cbChecked; break;
  }
  // Repaint draws within the loop, and a sleep follows each picture, the last included, so Toggle
  // returns after 5 x 15 = 75 ms.
  for (int pos = 0; pos <= 100; pos += 25) {
    animationPos_ = pos;
    Repaint();
    WindowClock().Sleep(kAnimationStep);
  }
}

void TFlatCheckBox::Click() {
  Toggle();
  // Toggling first lets the inherited click run with the new state in place.
  TCustomControl::Click();
}

void TFlatCheckBox::KeyDown(uint16_t& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  // Calls Toggle rather than Click, so the space key does not fire OnClick.
  if (key == VK_SPACE) Toggle();
}

void TFlatCheckBox::Moved() {
  TCustomControl::Moved();
  if (HasBackgroundOwner(this)) Invalidate();
}

void TFlatCheckBox::WndProc(TMessage& message) {
  if (message.Msg == WM_ERASEBKGND) {
    message.Result = 1;
    return;
  }
  TCustomControl::WndProc(message);
}

void TFlatCheckBox::Paint() {
  StdPainter::PaintFlatCheckBox(this, Canvas().Handle(), labeless_, animationPos_, int(state_), int(previousState_),
                                ClientRect(), caption_);
}

}  // namespace kuv
