#include "server/common/entry/idle_trim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kuv {
namespace {

using namespace std::chrono_literals;

constexpr auto kDelay = 50ms;

// Waits up to five seconds for the trims to reach count.
bool TrimsReach(const std::atomic<int>& trims, int count) {
  for (int i = 0; i < 1000 && trims < count; ++i) std::this_thread::sleep_for(5ms);
  return trims == count;
}

// The trim runs once the delay has passed after the last call ended, not
// while a call runs nor before the last of overlapping calls ends, and not
// again until another call has run.
TEST(IdleTrim, TrimsOnceAfterTheLastCallEndedAndTheDelayPassed) {
  std::atomic<int> trims = 0;
  TIdleTrim idle(kDelay, [&] { ++trims; });
  std::this_thread::sleep_for(3 * kDelay);
  EXPECT_EQ(trims, 0) << "no call ran yet";

  idle.CallStarted();
  idle.CallStarted();
  idle.CallEnded();
  std::this_thread::sleep_for(3 * kDelay);
  EXPECT_EQ(trims, 0) << "a call still runs";
  const auto ended = std::chrono::steady_clock::now();
  idle.CallEnded();
  ASSERT_TRUE(TrimsReach(trims, 1));
  EXPECT_GE(std::chrono::steady_clock::now() - ended, kDelay);
  std::this_thread::sleep_for(3 * kDelay);
  EXPECT_EQ(trims, 1) << "idle without calls: no second trim";

  idle.CallStarted();
  idle.CallEnded();
  EXPECT_TRUE(TrimsReach(trims, 2));
}

// Calls coming before the delay passes put the trim off: a busy server is
// not trimmed between its calls.
TEST(IdleTrim, CallsWithinTheDelayPutTheTrimOff) {
  std::atomic<int> trims = 0;
  TIdleTrim idle(kDelay * 20, [&] { ++trims; });
  for (int i = 0; i < 10; ++i) {
    idle.CallStarted();
    idle.CallEnded();
    std::this_thread::sleep_for(kDelay / 2);
  }
  EXPECT_EQ(trims, 0);
  EXPECT_TRUE(TrimsReach(trims, 1));
}

// A delay of zero never trims; destroying the trimmer while it waits stops it.
TEST(IdleTrim, ZeroDelayNeverTrimsAndStopsWhileWaiting) {
  std::atomic<int> trims = 0;
  {
    TIdleTrim never(0ms, [&] { ++trims; });
    never.CallStarted();
    never.CallEnded();
    std::this_thread::sleep_for(3 * kDelay);
  }
  {
    TIdleTrim waiting(1h, [&] { ++trims; });
    waiting.CallStarted();
    waiting.CallEnded();
  }
  EXPECT_EQ(trims, 0);
}

}  // namespace
}  // namespace kuv
