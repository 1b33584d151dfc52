/*
 * Turns WM_TIMER messages of a private window into OnTimer calls; the constructor and both setters
 * go through UpdateTimer, which starts the count afresh.
 */
#include "platform/controls/timer.h"

#include "platform/controls/message_queue.h"
#include "platform/controls/win_control.h"

namespace kuv {

namespace {

constexpr uintptr_t kTimerComponentId = 1;

}  // namespace

TTimer::TTimer() : window_(std::make_unique<TWinControl>()) {
  window_->WindowProc = [this, previous = window_->WindowProc](TMessage& message) {
    if (message.Msg == WM_TIMER && message.WParam == kTimerComponentId) {
      if (OnTimer) OnTimer(this);
      return;
    }
    // Everything but this timer's own tick keeps the window's former handling.
    previous(message);
  };
  UpdateTimer();
}

TTimer::~TTimer() {
  Destroying();
  if (window_->HandleAllocated()) KillTimer(window_->Handle(), kTimerComponentId);
}

void TTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  UpdateTimer();
}

void TTimer::SetInterval(uint32_t interval) {
  interval_ = interval;
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  // Killing first means that disabling or a zero interval simply leaves no timer set.
  if (window_->HandleAllocated()) KillTimer(window_->Handle(), kTimerComponentId);
  if (enabled_ && interval_ > 0) SetTimer(window_->Handle(), kTimerComponentId, interval_);
}

}  // namespace kuv
