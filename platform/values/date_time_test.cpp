#include "platform/values/date_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/text/cp1252.h"
#include "platform/values/separators_fixture.h"
#include "platform/values/value_errors.h"

namespace kuv {
namespace {

using DateTimeTest = SeparatorsTest;

// 2024-03-05 14:07:09.045, a Tuesday.
TDateTime Sample() { return EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45); }

TEST_F(DateTimeTest, EncodeDateCountsDaysFrom18991230) {
  struct Case {
    int y, m, d;
    double value;
  } cases[] = {
      {1899, 12, 30, 0},   {1899, 12, 31, 1},       {1900, 1, 1, 2},        {1900, 3, 1, 61},
      {2000, 1, 1, 36526}, {2024, 3, 5, 45356},     {1899, 12, 29, -1},     {1800, 1, 1, -36522},
      {1, 1, 1, -693593},  {9999, 12, 31, 2958465}, {1970, 1, 1, 25569},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.value) << c.y << "-" << c.m << "-" << c.d;
    int y = 0, m = 0, d = 0;
    DecodeDate(c.value, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << c.value;
  }
}

TEST_F(DateTimeTest, DatesRoundTripAcrossLeapYearsAndBefore1899) {
  for (int year : {1, 4, 100, 400, 1600, 1700, 1800, 1899, 1900, 2000, 2023, 2024, 2100, 9999}) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= DaysInMonth(year, month); ++day) {
        TDateTime v = EncodeDate(year, month, day);
        int y = 0, m = 0, d = 0;
        DecodeDate(v, y, m, d);
        ASSERT_TRUE(y == year && m == month && d == day) << year << "-" << month << "-" << day;
        // The fraction is the time of day whatever the sign.
        DecodeDate(ComposeDateTime(v, 0.75), y, m, d);
        ASSERT_TRUE(y == year && m == month && d == day) << "with time " << year << "-" << month << "-" << day;
      }
    }
  }
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  // Consecutive days stay consecutive over the whole range.
  for (double v = -693593; v <= 2958465; v += 997) {
    int y1 = 0, m1 = 0, d1 = 0;
    DecodeDate(v, y1, m1, d1);
    ASSERT_EQ(EncodeDate(y1, m1, d1), v);
  }
}

TEST_F(DateTimeTest, NegativeValuesKeepTheFractionAsTheTime) {
  int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
  DecodeDate(-1.25, y, m, d);
  DecodeTime(-1.25, h, n, s, ms);
  EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
  EXPECT_EQ(h, 6);
  EXPECT_EQ(ComposeDateTime(EncodeDate(1899, 12, 29), EncodeTime(6, 0, 0, 0)), -1.25);
  DecodeDate(-0.5, y, m, d);
  DecodeTime(-0.5, h, n, s, ms);
  EXPECT_EQ(y * 10000 + m * 100 + d, 18991230);
  EXPECT_EQ(h, 12);
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", ComposeDateTime(EncodeDate(1800, 1, 1), EncodeTime(18, 30, 0, 0))),
            "01/01/1800 18:30");
}

TEST_F(DateTimeTest, TimesRoundToTheMillisecond) {
  int h = 0, n = 0, s = 0, ms = 0;
  DecodeTime(Sample(), h, n, s, ms);
  EXPECT_EQ(std::vector<int>({h, n, s, ms}), std::vector<int>({14, 7, 9, 45}));
  // 23:59:59.9996 rounds up into the next day.
  TDateTime late = EncodeDate(2023, 12, 31) + (MSecsPerDay - 0.4) / MSecsPerDay;
  int y = 0, m = 0, d = 0;
  DecodeDate(late, y, m, d);
  DecodeTime(late, h, n, s, ms);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20240101);
  EXPECT_EQ(h + n + s + ms, 0);
}

TEST_F(DateTimeTest, OutOfRangeValuesDecodeToZeros) {
  for (double v : {-693594.0, 2958466.0, std::nan(""), 1e300}) {
    int y = 1, m = 1, d = 1;
    DecodeDate(v, y, m, d);
    EXPECT_EQ(y + m + d, 0) << v;
  }
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy", std::nan("")), "00/00/0000");
}

TEST_F(DateTimeTest, EncodeRejectsInvalidArguments) {
  for (auto [y, m, d] : {std::tuple{2023, 2, 29}, {1900, 2, 29}, {0, 1, 1}, {10000, 1, 1}, {2024, 13, 1},
                         {2024, 4, 31}, {2024, 0, 1}, {2024, 1, 0}}) {
    try {
      EncodeDate(y, m, d);
      ADD_FAILURE() << y << "-" << m << "-" << d;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "Invalid argument to date encode");
    }
  }
  for (auto [h, n, s, ms] : {std::tuple{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}}) {
    TDateTime out = 0;
    EXPECT_FALSE(TryEncodeTime(h, n, s, ms, out));
  }
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
}

TEST_F(DateTimeTest, FormatDateTimeSpecifiers) {
  struct Case {
    const char* format;
    std::string text;
  } cases[] = {
      {"yymmdd", "240305"},
      {"mm/dd/yy hh:nn:ss:zzz", "03/05/24 14:07:09:045"},
      {"dd/mm/yyyy", "05/03/2024"},
      {"d/m/yy", "5/3/24"},
      {"hh:mm", "14:07"},  // m after h is minutes
      {"h:m:s", "14:7:9"},
      {"hh:mm AM/PM", "02:07 PM"},
      {"h am/pm", "2 pm"},
      {"h a/p", "2 p"},
      {"hh ampm", "02 PM"},
      {"'dia' dd", "dia 05"},
      {"\"mm\" mm", "mm 03"},
      {"ddd dddd", std::string("ter terça-feira"_w)},
      {"mmm mmmm", std::string("mar março"_w)},
      {"z zzz", "45 045"},
      {"c", "05/03/2024 14:07:09"},
      {"ddddd", "05/03/2024"},
      {"t tt", "14:07 14:07:09"},
      {"yyyy-mm-dd\"T\"hh:nn:ss", "2024-03-05T14:07:09"},
      {"yyyymmddhhnnsszzz", "20240305140709045"},
      {"yyy", "2024"},
      {"x!", "x!"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.format, Sample()), c.text) << c.format;
  EXPECT_EQ(FormatDateTime("h AM/PM", EncodeTime(0, 30, 0, 0)), "12 AM");
  EXPECT_EQ(FormatDateTime("h AM/PM", EncodeTime(12, 30, 0, 0)), "12 PM");
  EXPECT_EQ(FormatDateTime("c", EncodeDate(2024, 3, 5)), "05/03/2024");
}

TEST_F(DateTimeTest, SeparatorsAndFormatsAreProcessSettings) {
  TDateTimeSettings st = DateTimeSettings();
  st.DateSeparator = '-';
  st.TimeSeparator = '.';
  st.ShortDateFormat = "yyyy/mm/dd";
  SetDateTimeSettings(st);
  EXPECT_EQ(FormatDateTime("dd/mm hh:nn", Sample()), "05-03 14.07");
  EXPECT_EQ(DateTimeToStr(Sample()), "2024-03-05 14.07.09");
  EXPECT_EQ(StrToDateTime("2024-03-05 14.07.09"), EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0));
  EXPECT_EQ(StrToDate("2024-03-05"), EncodeDate(2024, 3, 5));
}

TEST_F(DateTimeTest, StrToDateTimeReadsTheShortFormats) {
  TDateTime day = EncodeDate(2024, 3, 5);
  struct Case {
    const char* text;
    TDateTime value;
  } cases[] = {
      {"05/03/2024", day},
      {"5/3/2024", day},
      {" 05 / 03 / 2024 ", day},
      {"05/03/24", day},
      {"05/03/2024 14:07:09", day + EncodeTime(14, 7, 9, 0)},
      {"05/03/2024 14:07", day + EncodeTime(14, 7, 0, 0)},
      {"05/03/2024 14:07:09.045", day + EncodeTime(14, 7, 9, 45)},
      {"05/03/2024 02:07 PM", day + EncodeTime(14, 7, 0, 0)},
      {"05/03/2024 12:00 am", day},
      {"14:07", EncodeTime(14, 7, 0, 0)},
      {"01/01/0024", EncodeDate(24, 1, 1)},
      {"29/12/1899 06:00", -1.25},
  };
  for (const auto& c : cases) {
    TDateTime v = -9;
    EXPECT_TRUE(TryStrToDateTime(c.text, v)) << c.text;
    EXPECT_NEAR(v, c.value, 1e-9) << c.text;
  }
  for (const char* bad : {"", "abc", "31/02/2024", "05/03/2024 25:00", "05/03/2024 x", "05-03-2024", "05/03/2024 13:00 PM",
                          "14", "05/13/2024"}) {
    TDateTime v = 0;
    EXPECT_FALSE(TryStrToDateTime(bad, v)) << bad;
  }
  try {
    StrToDateTime("31/02/2024");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'31/02/2024' is not a valid date and time");
  }
  EXPECT_THROW(StrToDate("14:07"), EConvertError);
  EXPECT_THROW(StrToTime("05/03/2024"), EConvertError);
}

TEST_F(DateTimeTest, TwoDigitYearsFollowTheCenturyWindow) {
  int year = 0, m = 0, d = 0;
  DecodeDate(Date(), year, m, d);
  int y = 0;
  DecodeDate(StrToDate("01/01/" + std::to_string((year + 49) % 100)), y, m, d);
  EXPECT_EQ(y, year + 49);
  DecodeDate(StrToDate("01/01/" + std::to_string((year - 50) % 100)), y, m, d);
  EXPECT_EQ(y, year - 50);
  // Without a year the current one is taken.
  DecodeDate(StrToDate("01/02"), y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, year * 10000 + 201);
}

TEST_F(DateTimeTest, DateTimeToStrRoundTrips) {
  for (TDateTime v : {EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0), EncodeDate(1850, 7, 1),
                      ComposeDateTime(EncodeDate(1700, 2, 28), EncodeTime(23, 59, 59, 0))}) {
    EXPECT_EQ(StrToDateTime(DateTimeToStr(v)), v) << DateTimeToStr(v);
  }
  EXPECT_EQ(DateToStr(Sample()), "05/03/2024");
  EXPECT_EQ(TimeToStr(Sample()), "14:07:09");
}

TEST_F(DateTimeTest, UnixTime) {
  EXPECT_EQ(DateTimeToUnix(EncodeDate(1970, 1, 1)), 0);
  EXPECT_EQ(UnixToDateTime(86400), 25570);
  EXPECT_EQ(DateTimeToUnix(UnixToDateTime(1709647629)), 1709647629);
  EXPECT_EQ(DateTimeToUnix(EncodeDate(1969, 12, 31)), -86400);
}

TEST_F(DateTimeTest, NowIsLocalTime) {
  time_t t = time(nullptr);
  tm local{};
  localtime_r(&t, &local);
  TDateTime expected = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
                       EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), 0);
  EXPECT_NEAR(Now(), expected, 3.0 / 86400);
  EXPECT_EQ(Date(), std::trunc(Now()));
  EXPECT_LT(Time(), 1.0);
  EXPECT_EQ(DayOfWeek(Sample()), 3);
  EXPECT_EQ(DayOfWeek(0), 7);
}

// Now keeps the second it last converted; a time zone set within that
// second is seen all the same.
TEST_F(DateTimeTest, NowFollowsATimeZoneSetWithinTheSecond) {
  const char* had = std::getenv("TZ");
  const std::string saved = had ? had : "";
  const auto zone = [](const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
    return Now();
  };
  for (int i = 0; i < 3; ++i) {
    const TDateTime utc = zone("UTC0"), west = zone("XYZ3"), utcAgain = zone("UTC0");
    EXPECT_NEAR(utc - west, 3.0 / 24, 2.0 / 86400);
    EXPECT_NEAR(utcAgain - west, 3.0 / 24, 2.0 / 86400);
  }
  if (had) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace kuv
