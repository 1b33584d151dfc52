// The failed-login counts on a clock of the test's own: the free failures,
// the doubling delay and its cap, the reset by a success, and an address's
// count forgotten 15 minutes after its last failure.
#include "host/login_throttle.h"

#include <gtest/gtest.h>

namespace kuv {
namespace {

// Drives the throttle by hand: tests move now_ forward instead of waiting, and Fail repeats a
// failure at one instant.
class LoginThrottle : public ::testing::Test {
 protected:
  static constexpr int64_t kMinute = 60000;
  void Fail(int times, const std::string& name = "ana", const std::string& address = "10.0.0.1") {
    for (int i = 0; i < times; ++i) throttle_.Failed(name, address);
  }
  int64_t now_ = 5000;
  // Must stay declared after now_, because the constructor already reads the clock through this
  // lambda.
  TLoginThrottle throttle_{[this] { return now_; }};
};

TEST_F(LoginThrottle, FiveFailuresAreFreeThenTheWaitDoublesUpToAMinute) {
  const std::pair<int32_t, int32_t> expected[] = {{0, 0},    {4, 0},     {5, 2000},  {6, 4000},    {7, 8000},
                                                  {9, 32000}, {10, 60000}, {11, 60000}, {1000, 60000}};
  for (const auto& [failures, delay] : expected) EXPECT_EQ(BackOffDelay(failures), delay) << failures;
  Fail(5);
  EXPECT_EQ(throttle_.Delay("ana", "10.0.0.9"), 2000) << "the name's count, from any address";
  EXPECT_EQ(throttle_.Delay("bia", "10.0.0.1"), 2000) << "the address's count, for any name";
  EXPECT_EQ(throttle_.Delay("bia", "10.0.0.9"), 0);
  Fail(1, "ana", "10.0.0.9");
  EXPECT_EQ(throttle_.Delay("ana", "10.0.0.7"), 4000);
  EXPECT_EQ(throttle_.Delay("bia", "10.0.0.1"), 2000);
}

TEST_F(LoginThrottle, ASuccessResetsTheNameButNotTheAddress) {
  Fail(8);
  // Eight failures make four doublings: 1000 << 4 = 16000.
  EXPECT_EQ(throttle_.Delay("ana", "10.0.0.9"), 16000);
  throttle_.Succeeded("ana");
  EXPECT_EQ(throttle_.Delay("ana", "10.0.0.9"), 0);
  EXPECT_EQ(throttle_.Delay("ana", "10.0.0.1"), 16000) << "one user's success does not free a guessing address";
}

TEST_F(LoginThrottle, AnAddressIsForgottenFifteenMinutesAfterItsLastFailure) {
  Fail(6, "ana");
  now_ += 10 * kMinute;
  // Brings the address to 7 failures, though ana has 6 and bia 1, and restarts its 15 minutes.
  Fail(1, "bia");
  now_ += 15 * kMinute - 1;
  EXPECT_EQ(throttle_.Delay("carla", "10.0.0.1"), 8000) << "15 minutes from the last failure, not the first";
  // Exactly 15 minutes now: an entry is kept only while its age is strictly below the memory.
  now_ += 1;
  EXPECT_EQ(throttle_.Delay("carla", "10.0.0.1"), 0);
  EXPECT_EQ(throttle_.Delay("ana", "10.0.0.2"), 4000) << "a name is remembered longer";
  Fail(1, "carla");
  EXPECT_EQ(throttle_.Delay("carla", "10.0.0.1"), 0) << "the count starts again from one";
  now_ += TLoginThrottle::kNameMemory;
  EXPECT_EQ(throttle_.Delay("ana", "10.0.0.2"), 0) << "and forgotten a day after its last failure";
}

}  // namespace
}  // namespace kuv
