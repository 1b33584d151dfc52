// The server clock: read once, on first use, then advanced by the
// monotonic clock; a failed read is tried again.
#include "reports/dashboards/items/server_clock.h"

#include <gtest/gtest.h>

#include "platform/core/exception.h"

namespace kuv::Reports {
namespace {

TEST(ServerClockTest, ReadOnFirstUseThenAdvancedByTheMonotonicClock) {
  int reads = 0;
  uint64_t ms = 1000;
  TSyncTimerServer clock([&] { return ++reads == 1 ? throw Exception("sem servidor") : 45000.5; }, [&] { return ms; });
  EXPECT_EQ(reads, 0);  // nothing at construction
  EXPECT_THROW(clock.ServerNow(), Exception);
  EXPECT_EQ(clock.ServerNow(), 45000.5);
  ms += 60000;
  EXPECT_EQ(clock.ServerNow(), 45000.5 + 60.0 / 86400);
  EXPECT_EQ(reads, 2);
}

}  // namespace
}  // namespace kuv::Reports
