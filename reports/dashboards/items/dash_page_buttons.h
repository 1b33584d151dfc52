#pragma once
// The prior and next page buttons of an item that shows one record of its
// answer at a time (the header and the card items), in the item's client
// coordinates: each kWidth pixels wide at one side of the item and as high
// as it. A button is disabled at the first (last) record or without one,
// pressed while the mouse is down on it, hot while the mouse is over the
// item's hot area, else normal.
#include <cstdint>

#include "platform/controls/rect.h"

namespace kuv {
class TkuvRecordset;
}

namespace kuv::Reports {

class TDashPageButtons {
 public:
  static constexpr int32_t kWidth = 20;

  static TRect PriorRect(int32_t /*width*/, int32_t height) { return {0, 0, kWidth, height}; }
  static TRect NextRect(int32_t width, int32_t height) { return {width - kWidth, 0, width, height}; }
  static bool AtFirst(const TkuvRecordset* records);
  static bool AtLast(const TkuvRecordset* records);

  // A TNavButtonState.
  int32_t State(const TRect& button, const TRect& hotArea, bool atEnd) const;

  // The mouse as the item last saw it.
  void Press(TPoint at);
  void Release(TPoint at);
  // True when the mouse came in with this move.
  bool Track(TPoint at);
  void Leave() { inside_ = false; }
  bool Down() const { return down_; }
  bool In(const TRect& rect) const;
  // The step a release where the mouse is asks for: -1 on the prior button,
  // 1 on the next, 0 elsewhere or on a disabled one (states as State gives).
  int32_t StepAt(const TRect& prior, int32_t priorState, const TRect& next, int32_t nextState) const;

 private:
  bool down_ = false;
  bool inside_ = false;
  TPoint at_;
};

}  // namespace kuv::Reports
