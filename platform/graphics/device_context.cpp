#include "platform/graphics/device_context.h"

#include <algorithm>

namespace kuv {

bool TDeviceContext::RestoreDC() {
  if (saved_.empty()) return false;
  state_ = saved_.back();
  saved_.pop_back();
  return true;
}

void TDeviceContext::IntersectClipRect(const TRect& rect) {
  TRect r = rect.Offset(state_.Origin.X, state_.Origin.Y);
  if (state_.Clipped) {
    r = {std::max(r.Left, state_.Clip.Left), std::max(r.Top, state_.Clip.Top), std::min(r.Right, state_.Clip.Right),
         std::min(r.Bottom, state_.Clip.Bottom)};
  }
  state_.Clipped = true;
  state_.Clip = r;
}

void TDeviceContext::LineTo(int x, int y) {
  Line(state_.PenPos, {x, y});
  state_.PenPos = {x, y};
}

}  // namespace kuv
