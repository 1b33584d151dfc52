/*
 * Draws a scroll bar that has no window and turns the mouse into positions. MouseDown finds the
 * part under the pointer and keeps it in pressed_, which painting, dragging and the arrow steps
 * read until MouseUp clears it. Arrow steps and thumb drags both end in SetPosition, which clamps;
 * a real change then goes through Changed to the scrollable container, to OnChange and to a
 * repaint, in that order.
 */
#include "reports/dashboards/grid/graphic_scroll_bar.h"

#include <algorithm>
#include <cmath>

#include "platform/controls/scroll_bar_face.h"
#include "platform/graphics/device_context.h"
#include "platform/graphics/screen.h"
#include "reports/dashboards/grid/scrollable_graphic_control.h"

namespace kuv {

TGraphicScrollBar::TGraphicScrollBar() : repeat_timer_(std::make_unique<TTimer>()) {
  SetControlStyle(ControlStyle() | csOpaque);
  repeat_timer_->SetEnabled(false);
  repeat_timer_->OnTimer = [this](TTimer*) { RepeatTick(); };
}

int32_t TGraphicScrollBar::ArrowSize() { return Screen().ScrollBarWidth; }

void TGraphicScrollBar::Changed() {
  if (auto* scrollable = dynamic_cast<TScrollableGraphicControl*>(Container())) scrollable->BarChanged(*this);
  if (OnChange) OnChange(this);
  Invalidate();
}

void TGraphicScrollBar::SetPosition(int32_t value) {
  // std::clamp would not do here: with Max at 0 its upper limit, -1, would lie below its lower
  // one, which is undefined.
  value = std::max(std::min(value, max_ - 1), 0);
  if (value == position_) return;
  position_ = value;
  Changed();
}

void TGraphicScrollBar::SetMax(int32_t value) {
  if (value == max_) return;
  max_ = value;
  // Set directly, not through SetPosition, so that listeners hear of the new range and position
  // once.
  position_ = std::max(std::min(position_, max_ - 1), 0);
  Changed();
}

void TGraphicScrollBar::SetSmallChange(int32_t value) {
  if (value == small_change_) return;
  small_change_ = value;
  Changed();
}

void TGraphicScrollBar::SetHorizontal(bool value) {
  horizontal_ = value;
  Invalidate();
}

// The thumb's travel is the bar less both arrows and the thumb itself. With a = 17, a length of
// 200, Max 11 and position 5, the offset is 5 / 10 * 149 = 74.5, rounded to 74, so the thumb spans
// 91 to 108. Below a Max of 2 the division by Max - 1 is skipped.
TRect TGraphicScrollBar::PartRect(TPart part) const {
  const int32_t a = ArrowSize();
  const int32_t w = Width(), h = Height();
  switch (part) {
    case spFirstArrow: return horizontal_ ? TRect{0, 0, a, h} : TRect{0, 0, w, a};
    case spSecondArrow: return horizontal_ ? TRect{w - a, 0, w, h} : TRect{0, h - a, w, h};
    case spThumb: {
      const int32_t length = horizontal_ ? w : h;
      // Rounded as the platform does: halves to the even neighbour.
      const int32_t offset =
          max_ >= 2 ? static_cast<int32_t>(std::lrint(double(position_) / (max_ - 1) * (length - 3 * a))) : 0;
      return horizontal_ ? TRect{a + offset, 0, 2 * a + offset, h} : TRect{0, a + offset, w, 2 * a + offset};
    }
    default: return {};
  }
}

void TGraphicScrollBar::PaintControl(TDeviceContext& dc) {
  TParentedGraphicControl::PaintControl(dc);
  dc.State().Brush = {clScrollBar, false};
  dc.FillRect({0, 0, Width(), Height()});
  const int dx = horizontal_ ? 1 : 0, dy = horizontal_ ? 0 : 1;
  DrawArrowButton(dc, PartRect(spFirstArrow), -dx, -dy, pressed_ == spFirstArrow);
  DrawArrowButton(dc, PartRect(spSecondArrow), dx, dy, pressed_ == spSecondArrow);
  DrawRaisedFace(dc, PartRect(spThumb), false);
}

void TGraphicScrollBar::StepArrow() {
  SetPosition(position_ + (pressed_ == spFirstArrow ? -small_change_ : small_change_));
}

void TGraphicScrollBar::RepeatTick() {
  StepArrow();
  if (repeat_timer_->Interval() != kRepeatInterval) repeat_timer_->SetInterval(kRepeatInterval);
}

void TGraphicScrollBar::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TParentedGraphicControl::MouseDown(button, shift, x, y);
  pressed_ = spNone;
  for (TPart part : {spFirstArrow, spThumb, spSecondArrow}) {
    const TRect r = PartRect(part);
    if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) {
      pressed_ = part;
      grab_x_ = x - r.Left;
      grab_y_ = y - r.Top;
      break;
    }
  }
  if (pressed_ == spFirstArrow || pressed_ == spSecondArrow) {
    StepArrow();
    repeat_timer_->SetInterval(kFirstRepeatDelay);
    repeat_timer_->SetEnabled(true);
  }
  Invalidate();
}

void TGraphicScrollBar::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TParentedGraphicControl::MouseMove(shift, x, y);
  if (pressed_ != spThumb) return;
  const int32_t a = ArrowSize();
  const int32_t track = (horizontal_ ? Width() : Height()) - 3 * a;
  if (track <= 0 || small_change_ <= 0) return;
  // The inverse of PartRect: taking off the grab point and the arrow leaves the thumb's offset.
  // With a track of 200, Max 101 and SmallChange 5, an offset of 47 is 47 / 200 * 100 / 5 = 4.7
  // steps, rounded to 5: position 25.
  const double along = horizontal_ ? x - grab_x_ - a : y - grab_y_ - a;
  const double steps = along / track * (max_ - 1) / small_change_;
  SetPosition(static_cast<int32_t>(std::lrint(steps)) * small_change_);
}

void TGraphicScrollBar::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TParentedGraphicControl::MouseUp(button, shift, x, y);
  if (pressed_ == spFirstArrow || pressed_ == spSecondArrow) repeat_timer_->SetEnabled(false);
  pressed_ = spNone;
  Invalidate();
}

void TGraphicScrollBar::WndProc(TMessage& message) {
  TParentedGraphicControl::WndProc(message);
  if (message.Msg != CM_VISIBLECHANGED) return;
  // Showing or hiding a bar makes the container place its bars again.
  if (auto* scrollable = dynamic_cast<TScrollableGraphicControl*>(Container())) scrollable->PlaceBars();
}

}  // namespace kuv
