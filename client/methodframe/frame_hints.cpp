/*
 * Shows a hint window below a control and gives a label link looks, with one timer for each that
 * polls the pointer and undoes the effect once it is outside. Hint and hot label share no state,
 * so both can be active together.
 */
#include "client/methodframe/frame_hints.h"

#include "platform/controls/control.h"
#include "platform/controls/input_events.h"

namespace kuv {

bool PointerInside(const TControl& control) {
  const TPoint at = control.ScreenToClient(CursorPos());
  const TRect client = control.ClientRect();
  // Right and Bottom lie outside: a client area 50 wide covers 0 to 49.
  return at.X >= client.Left && at.X < client.Right && at.Y >= client.Top && at.Y < client.Bottom;
}

TFrameHints::TFrameHints() {
  window_.SetColor(clInfoBk);
  for (TTimer* timer : {&hint_timer_, &hot_timer_}) {
    timer->SetEnabled(false);
    timer->SetInterval(kWatchInterval);
  }
  hint_timer_.OnTimer = [this](TTimer*) { WatchHint(); };
  hot_timer_.OnTimer = [this](TTimer*) { WatchHotLabel(); };
}

void TFrameHints::ShowHint(TControl& control, const std::string& text) {
  if (target_ == &control) return;
  HideHint();
  if (text.empty()) return;
  target_ = &control;
  const TPoint below = control.ClientToScreen({0, control.Height()});
  window_.Show(below.X, below.Y, text);
  hint_timer_.SetEnabled(true);
}

void TFrameHints::HideHint() {
  hint_timer_.SetEnabled(false);
  target_ = nullptr;
  if (window_.Visible()) window_.CloseUp();
}

void TFrameHints::WatchHint() {
  if (target_ == nullptr || !PointerInside(*target_)) HideHint();
}

void TFrameHints::HotTrack(TControl& label) {
  if (hot_ == &label) return;
  // The previous label must be restored first, since the lines below overwrite its saved font and
  // cursor.
  RestoreHotLabel();
  hot_ = &label;
  hot_font_ = label.Font();
  hot_cursor_ = label.Cursor();
  TCanvasFont font = hot_font_;
  font.Color = kHotTrackColor;
  font.Underline = true;
  label.SetFont(font);
  label.SetCursor(crHandPoint);
  hot_timer_.SetEnabled(true);
}

void TFrameHints::WatchHotLabel() {
  if (hot_ == nullptr || !PointerInside(*hot_)) RestoreHotLabel();
}

void TFrameHints::RestoreHotLabel() {
  hot_timer_.SetEnabled(false);
  if (hot_ == nullptr) return;
  hot_->SetFont(hot_font_);
  hot_->SetCursor(hot_cursor_);
  hot_ = nullptr;
}

void TFrameHints::Reset() {
  HideHint();
  // Lets go of the label without giving back its font, so a control that is going away is not
  // touched.
  hot_timer_.SetEnabled(false);
  hot_ = nullptr;
}

}  // namespace kuv
