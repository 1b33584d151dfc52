/*
 * Checks the offset and the shift to a caller's time zone with the process set to São Paulo time.
 * Two fixed instants, one in winter and one under daylight time, make the results independent of
 * the day the tests run. The fixture changes TZ for the whole process and puts it back after each
 * test.
 */
#include "server/system/server_time.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/values/value_errors.h"

namespace kuv {
namespace {

// A server in São Paulo: UTC-3, and UTC-2 in the daylight time it kept until 2019.
class SaoPauloServer : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    saved_ = tz ? tz : "";
    // Tells an unset TZ from an empty one, so that TearDown restores the right state.
    had_ = tz != nullptr;
    setenv("TZ", "America/Sao_Paulo", 1);
    // localtime_r need not read a changed TZ by itself; tzset makes it take effect.
    tzset();
  }
  void TearDown() override {
    if (had_) setenv("TZ", saved_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  std::string saved_;
  bool had_ = false;
};

constexpr int64_t kWinter2026 = 1782918000000;  // 2026-07-01 15:00:00 UTC, no daylight time
constexpr int64_t kSummer2018 = 1543676400000;  // 2018-12-01 15:00:00 UTC, daylight time in force
// 1782918000 / 86400 = 20635.625 days since 1970, plus 25569.
constexpr double kWinter2026Utc = 46204.625;    // 2026-07-01 15:00 as a day count
constexpr double kSummer2018Utc = 43435.625;    // 2018-12-01 15:00 as a day count
constexpr double kHour = 1.0 / 24.0;

TEST_F(SaoPauloServer, OffsetCountsTheDaylightHour) {
  EXPECT_DOUBLE_EQ(LocalUtcOffsetHours(kWinter2026 / 1000), -3.0);
  EXPECT_DOUBLE_EQ(LocalUtcOffsetHours(kSummer2018 / 1000), -2.0);
}

TEST_F(SaoPauloServer, DiffUtcShiftsFromTheServersLocalTime) {
  struct Case {
    const char* name;
    Variant diff;
    int64_t at;
    double expected;
  } cases[] = {
      {"absent: local time", Variant(), kWinter2026, kWinter2026Utc - 3 * kHour},
      {"text -3 at the server's offset: local time", Variant("-3"), kWinter2026, kWinter2026Utc - 3 * kHour},
      {"0: UTC", Variant(0), kWinter2026, kWinter2026Utc},
      {"-3.5: UTC-3.5", Variant(-3.5), kWinter2026, kWinter2026Utc - 3.5 * kHour},
      {"-2 on a server at UTC-3: local time + 1 h", Variant(-2), kWinter2026, kWinter2026Utc - 2 * kHour},
      {"0 in daylight time: still UTC", Variant("0"), kSummer2018, kSummer2018Utc},
      {"-3 in daylight time: UTC-3", Variant(-3), kSummer2018, kSummer2018Utc - 3 * kHour},
  };
  // The tolerance of 1e-9 days is about 0.09 milliseconds.
  for (const Case& c : cases) EXPECT_NEAR(ClientNow(c.diff, c.at), c.expected, 1e-9) << c.name;
}

TEST_F(SaoPauloServer, DiffUtcThatIsNoNumberRaisesTheConversionError) {
  EXPECT_THROW(ClientNow(Variant("abc"), kWinter2026), EVariantTypeCastError);
}

}  // namespace
}  // namespace kuv
