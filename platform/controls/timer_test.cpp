// The timer component: ticks on the window clock while enabled, a new
// interval restarts it, and a disabled or freed timer stays silent.
#include "platform/controls/timer.h"

#include <gtest/gtest.h>

#include "platform/controls/message_queue.h"
#include "platform/controls/window_clock.h"

namespace kuv {
namespace {

struct TimerTest : ::testing::Test {
  TManualClock clock;
  int ticks = 0;
  void SetUp() override { SetWindowClock(&clock); }
  void TearDown() override { SetWindowClock(nullptr); }
  void Wait(uint32_t milliseconds) {
    clock.Advance(milliseconds);
    ProcessMessages();
  }
};

TEST_F(TimerTest, TicksEveryIntervalWhileEnabled) {
  TTimer timer;
  timer.OnTimer = [this](TTimer*) { ++ticks; };
  timer.SetInterval(50);
  Wait(49);
  EXPECT_EQ(ticks, 0);
  Wait(1);
  Wait(50);
  EXPECT_EQ(ticks, 2);
  Wait(30);
  timer.SetInterval(50);  // starts over
  Wait(30);
  EXPECT_EQ(ticks, 2);
  Wait(20);
  EXPECT_EQ(ticks, 3);
  timer.SetEnabled(false);
  Wait(200);
  EXPECT_EQ(ticks, 3);
}

TEST_F(TimerTest, AFreedTimerLeavesNoTimerBehind) {
  {
    TTimer timer;
    timer.SetInterval(10);
  }
  uint64_t due = 0;
  EXPECT_FALSE(NextTimerDue(due));
}

}  // namespace
}  // namespace kuv
