#include "server/common/objects/main_thread.h"

#include <atomic>
#include <future>

#include "platform/core/exception.h"

namespace kuv {

namespace {

std::atomic<TWakeMainThreadProc> g_wake{nullptr};

void Wake() {
  if (TWakeMainThreadProc wake = g_wake.load()) wake();
}

}  // namespace

TMainThreadQueue& MainThreadQueue() {
  static TMainThreadQueue queue;  // the constructing thread is the owner
  return queue;
}

void SetMainThread() { MainThreadQueue().SetOwnerThread(); }

bool IsMainThread() { return MainThreadQueue().IsOwnerThread(); }

TWakeMainThreadProc WakeMainThread() { return g_wake.load(); }

TWakeMainThreadProc SetWakeMainThread(TWakeMainThreadProc proc) { return g_wake.exchange(proc); }

void QueueToMainThread(std::function<void()> fn) {
  MainThreadQueue().Queue(std::move(fn));
  Wake();
}

void SynchronizeWithMainThread(std::function<void()> fn) {
  TMainThreadQueue& queue = MainThreadQueue();
  if (queue.IsOwnerThread()) {
    fn();
    return;
  }
  // Queued rather than the queue's own Synchronize, so that the wake-up
  // routine runs after the call is in and before this thread blocks.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  queue.Queue([fn = std::move(fn), done] {
    try {
      fn();
      done->set_value();
    } catch (...) {
      done->set_exception(std::current_exception());
    }
  });
  Wake();
  try {
    finished.get();
  } catch (const std::future_error&) {  // the queue dropped the call unrun
    throw Exception("Main thread queue closed");
  }
}

bool CheckSynchronize(uint32_t timeoutMs) { return MainThreadQueue().WaitAndProcess(timeoutMs); }


}  // namespace kuv
