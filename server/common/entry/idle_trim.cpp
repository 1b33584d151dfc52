#include "server/common/entry/idle_trim.h"

#include <malloc.h>

#include "platform/core/large_block_allocator.h"

namespace kuv {

void GiveMemoryBack() {
  ReleaseRetainedBlocks();
  malloc_trim(0);
}

TIdleTrim::TIdleTrim(std::chrono::milliseconds delay, std::function<void()> trim)
    : delay_(delay), trim_(std::move(trim)) {
  if (delay_.count() > 0) thread_ = std::thread([this] { Execute(); });
}

TIdleTrim::~TIdleTrim() {
  {
    std::lock_guard hold(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void TIdleTrim::CallStarted() {
  std::lock_guard hold(lock_);
  ++running_;
}

void TIdleTrim::CallEnded() {
  bool wake;
  {
    std::lock_guard hold(lock_);
    if (--running_ > 0) return;
    due_ = true;
    last_end_ = std::chrono::steady_clock::now();
    wake = asleep_;
  }
  if (wake) wake_.notify_all();
}

void TIdleTrim::Execute() {
  std::unique_lock hold(lock_);
  while (!stopping_) {
    if (!due_ || running_ > 0) {
      asleep_ = true;
      wake_.wait(hold);
      asleep_ = false;
      continue;
    }
    // Calls ending meanwhile move the deadline without waking this thread
    // (a wake-up per call costs every call a switch): it looks again when
    // the deadline it waits for has passed.
    const auto deadline = last_end_ + delay_;
    if (std::chrono::steady_clock::now() < deadline) {
      wake_.wait_until(hold, deadline);
      continue;
    }
    due_ = false;
    hold.unlock();
    trim_();
    hold.lock();
  }
}

}  // namespace kuv
