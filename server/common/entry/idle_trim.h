#pragma once
// TIdleTrim: gives memory back once the server, or a method library of it,
// has gone idle. A large run (a report over tens of thousands of rows)
// leaves the heap's arenas and the large blocks kept for reuse holding what
// it needed at its peak; the next run reuses them, but an idle server
// should shrink back towards its start size. Each library keeps its own
// kept blocks (its framework is its own), so each library's entry trims
// its own, and the host its own. The trim runs once, on a thread of its own, when no call has
// run for the delay after the last one ended; a call that starts meanwhile
// puts it off again. Trimming on every call instead would hand the pages
// back only for the next call to fault them in again.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace kuv {

// The memory held without use: the large blocks this library (or the
// host) kept unmapped, the free pages of every heap arena returned to the
// system.
void GiveMemoryBack();

class TIdleTrim {
 public:
  // A delay of zero never trims (no thread).
  TIdleTrim(std::chrono::milliseconds delay, std::function<void()> trim = GiveMemoryBack);
  ~TIdleTrim();
  TIdleTrim(const TIdleTrim&) = delete;
  TIdleTrim& operator=(const TIdleTrim&) = delete;

  void CallStarted();
  void CallEnded();

 private:
  void Execute();

  const std::chrono::milliseconds delay_;
  const std::function<void()> trim_;
  std::mutex lock_;
  std::condition_variable wake_;
  int32_t running_ = 0;
  bool due_ = false;  // a call ended since the last trim
  bool stopping_ = false;
  bool asleep_ = false;  // waiting for a call to end, with no deadline
  std::chrono::steady_clock::time_point last_end_;
  std::thread thread_;  // last: starts once the fields above exist
};

}  // namespace kuv
