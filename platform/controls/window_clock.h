#pragma once
// The clock that timers and the controls' Sleep read: the monotonic tick
// count by default; tests put a manual clock in its place and move time on
// themselves, so that nothing waits for real.
#include <cstdint>

namespace kuv {

class TWindowClock {
 public:
  virtual ~TWindowClock() = default;
  virtual uint64_t Now() = 0;  // milliseconds
  // Returns once milliseconds have passed on this clock.
  virtual void Sleep(uint32_t milliseconds) = 0;
};

// A clock that only moves when told; Sleep moves it.
class TManualClock : public TWindowClock {
 public:
  uint64_t Now() override { return now_; }
  void Sleep(uint32_t milliseconds) override { now_ += milliseconds; }
  void Advance(uint32_t milliseconds) { now_ += milliseconds; }

 private:
  uint64_t now_ = 0;
};

// The process's clock; SetWindowClock(nullptr) puts the tick count back.
TWindowClock& WindowClock();
void SetWindowClock(TWindowClock* clock);

}  // namespace kuv
