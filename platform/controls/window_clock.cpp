/*
 * Serves the injected clock, or the tick count while none is set.
 */
#include "platform/controls/window_clock.h"

#include <atomic>

#include "platform/os/threads.h"

namespace kuv {

namespace {

class TTickClock : public TWindowClock {
 public:
  uint64_t Now() override { return GetTickCount64(); }
  // Qualified, as a bare Sleep would call this method again without end.
  void Sleep(uint32_t milliseconds) override { kuv::Sleep(milliseconds); }
};

TTickClock tickClock;
std::atomic<TWindowClock*> injectedClock{nullptr};

}  // namespace

TWindowClock& WindowClock() {
  TWindowClock* clock = injectedClock.load();
  return clock ? *clock : tickClock;
}

// Keeps only the pointer: clock must outlive its use.
void SetWindowClock(TWindowClock* clock) { injectedClock = clock; }

}  // namespace kuv
