/*
 * Signals waiting threads through a flag under a mutex and a condition variable.
 */
#include "server/system/sync_event.h"

namespace kuv {

void TSyncEvent::Set() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
  }
  if (manual_reset_) changed_.notify_all();
  else changed_.notify_one();
}

void TSyncEvent::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  set_ = false;
}

void TSyncEvent::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The flag is tested first, so a Set before the Wait is not lost.
  changed_.wait(lock, [this] { return set_; });
  if (!manual_reset_) set_ = false;
}

}  // namespace kuv
