#pragma once
// A signal threads wait for, as the platform's events: a manual-reset event
// stays set until reset and lets every waiter through; an auto-reset event
// lets one waiter through and resets itself.
#include <condition_variable>
#include <mutex>

namespace kuv {

class TSyncEvent {
 public:
  TSyncEvent(bool manualReset, bool initiallySet) : manual_reset_(manualReset), set_(initiallySet) {}
  void Set();
  void Reset();
  void Wait();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  const bool manual_reset_;
  bool set_;
};

}  // namespace kuv
