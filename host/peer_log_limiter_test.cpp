/*
 * Drives one limiter with time points made up by the test, so the edges of the period are exact.
 */
#include "host/peer_log_limiter.h"

#include <gtest/gtest.h>

namespace kuv {
namespace {

using namespace std::chrono_literals;

TEST(PeerLogLimiter, OneLinePerPeerAndPeriodTellingHowManyWereHeldBack) {
  TPeerLogLimiter limiter(60s);
  const auto t0 = TPeerLogLimiter::TClock::time_point{} + 1h;
  int64_t suppressed = -1;
  ASSERT_TRUE(limiter.Admit("10.0.0.1", t0, suppressed));
  EXPECT_EQ(suppressed, 0);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(limiter.Admit("10.0.0.1", t0 + 59s, suppressed));
  // Another peer is not held back by the first.
  ASSERT_TRUE(limiter.Admit("10.0.0.2", t0 + 1s, suppressed));
  EXPECT_EQ(suppressed, 0);
  // The refusals at 59 s did not restart the period: it still runs from the line written at t0.
  ASSERT_TRUE(limiter.Admit("10.0.0.1", t0 + 60s, suppressed));
  EXPECT_EQ(suppressed, 5);
  EXPECT_FALSE(limiter.Admit("10.0.0.1", t0 + 61s, suppressed));
  // The count began again at 60 s, leaving one refusal.
  ASSERT_TRUE(limiter.Admit("10.0.0.1", t0 + 120s, suppressed));
  EXPECT_EQ(suppressed, 1);
}

}  // namespace
}  // namespace kuv
