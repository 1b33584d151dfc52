#include "platform/graphics/device_context.h"

namespace kuv {

bool TDeviceContext::RestoreDC() {
  if (saved_.empty()) return false;
  state_ = saved_.back();
  saved_.pop_back();
  return true;
}

void TDeviceContext::LineTo(int x, int y) {
  Line(state_.PenPos, {x, y});
  state_.PenPos = {x, y};
}

}  // namespace kuv
