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
  {
    std::lock_guard hold(lock_);
    if (--running_ > 0) return;
    due_ = true;
    last_end_ = std::chrono::steady_clock::now();
  }
  wake_.notify_all();
}

void TIdleTrim::Execute() {
  std::unique_lock hold(lock_);
  while (!stopping_) {
    if (!due_ || running_ > 0) {
      wake_.wait(hold);
      continue;
    }
    // Idle since last_end_: wait out the delay unless a call comes or ends.
    const auto end = last_end_;
    if (wake_.wait_until(hold, end + delay_, [&] { return stopping_ || running_ > 0 || last_end_ != end; }))
      continue;
    due_ = false;
    hold.unlock();
    trim_();
    hold.lock();
  }
}

}  // namespace kuv
