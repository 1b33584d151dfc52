#include "platform/values/date_time.h"

#include <atomic>
#include <cmath>
#include <ctime>
#include <memory>
#include <mutex>

#include "platform/text/cp1252.h"
#include "platform/values/value_errors.h"

namespace kuv {

namespace {
constexpr int64_t kMSecsPerDay = 86400000;
constexpr int64_t kDateDelta = 693594;  // days from 0001-01-01 to 1899-12-30
constexpr double kMinDate = -693593.0;  // 0001-01-01
constexpr double kMaxDate = 2958466.0;  // the day after 9999-12-31

constexpr int kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                   {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

struct SettingsStore {
  std::mutex Lock;
  std::shared_ptr<const TDateTimeSettings> Current = std::make_shared<const TDateTimeSettings>();
};

SettingsStore& Store() {
  static SettingsStore store;
  return store;
}


// The value split into whole days since 1899-12-30 (towards zero) and the
// milliseconds of the day (the fraction's magnitude), rounded to the millisecond.
struct DayAndMs {
  int64_t Days = 0;
  int64_t Ms = 0;
  bool Valid = false;
};

DayAndMs Split(TDateTime value) {
  DayAndMs r;
  if (!(value > kMinDate - 1 && value < kMaxDate)) return r;
  int64_t total = static_cast<int64_t>(std::nearbyint(value * MSecsPerDay));
  r.Days = total / kMSecsPerDay;
  r.Ms = (total < 0 ? -total : total) % kMSecsPerDay;
  r.Valid = r.Days + kDateDelta > 0 && r.Days < static_cast<int64_t>(kMaxDate);
  return r;
}
}  // namespace

TDateTimeSettings::TDateTimeSettings()
    : ShortMonthNames{"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"},
      LongMonthNames{"janeiro", "fevereiro", std::string("março"_w), "abril", "maio", "junho",
                     "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"},
      ShortDayNames{"dom", "seg", "ter", "qua", "qui", "sex", std::string("sáb"_w)},
      LongDayNames{"domingo", "segunda-feira", std::string("terça-feira"_w), "quarta-feira",
                   "quinta-feira", "sexta-feira", std::string("sábado"_w)} {}

TDateTimeSettings DateTimeSettings() { return *CurrentDateTimeSettings(); }

std::shared_ptr<const TDateTimeSettings> CurrentDateTimeSettings() {
  std::lock_guard guard(Store().Lock);
  return Store().Current;
}

void SetDateTimeSettings(const TDateTimeSettings& settings) {
  auto fresh = std::make_shared<const TDateTimeSettings>(settings);
  std::lock_guard guard(Store().Lock);
  Store().Current = std::move(fresh);
}

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) { return kMonthDays[IsLeapYear(year) ? 1 : 0][month - 1]; }

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  int64_t days = day;
  for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
  int64_t y = year - 1;
  out = static_cast<double>(y * 365 + y / 4 - y / 100 + y / 400 + days - kDateDelta);
  return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out) {
  if (hour < 0 || hour >= 24 || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0 || msec >= 1000) return false;
  out = static_cast<double>(((hour * 60 + min) * 60 + sec) * 1000 + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime v = 0;
  if (!TryEncodeDate(year, month, day, v)) throw EConvertError("Invalid argument to date encode");
  return v;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime v = 0;
  if (!TryEncodeTime(hour, min, sec, msec, v)) throw EConvertError("Invalid argument to time encode");
  return v;
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time) { return date < 0 ? date - time : date + time; }

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  year = month = day = 0;
  DayAndMs s = Split(value);
  if (!s.Valid) return;
  // Days since 0001-01-01, counted in 400-, 100-, 4- and 1-year cycles.
  int64_t t = s.Days + kDateDelta - 1;
  int64_t y = 1 + 400 * (t / 146097);
  t %= 146097;
  int64_t centuries = std::min<int64_t>(t / 36524, 3);
  y += 100 * centuries;
  t -= 36524 * centuries;
  y += 4 * (t / 1461);
  t %= 1461;
  int64_t years = std::min<int64_t>(t / 365, 3);
  y += years;
  t -= 365 * years;
  year = static_cast<int>(y);
  month = 1;
  while (t >= DaysInMonth(year, month)) t -= DaysInMonth(year, month++);
  day = static_cast<int>(t) + 1;
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
  DayAndMs s = Split(value);
  int64_t ms = s.Valid ? s.Ms : 0;
  msec = static_cast<int>(ms % 1000);
  sec = static_cast<int>(ms / 1000 % 60);
  min = static_cast<int>(ms / 60000 % 60);
  hour = static_cast<int>(ms / 3600000);
}

int DayOfWeek(TDateTime value) {
  DayAndMs s = Split(value);
  return s.Valid ? static_cast<int>((s.Days + kDateDelta) % 7) + 1 : 0;
}

namespace {
std::atomic<bool> nowFixed{false};
std::atomic<TDateTime> fixedNow{0};
}  // namespace

void SetNowForTests(std::optional<TDateTime> fixed) {
  fixedNow = fixed.value_or(0);
  nowFixed = fixed.has_value();
}

namespace {

// A second of the clock in local time: its date, and its time of day to the
// second. localtime_r and the encoding cost more than the rest of Now, and a
// server's call asks for the time several times within one second; so each
// thread keeps the last second converted. A time zone set since (tzset)
// changes the zone's name or offset, and the second is converted again.
struct TLocalSecond {
  time_t Second = -1;
  const char* Zone = nullptr;
  long Offset = 0;
  TDateTime Date = 0;
  int Hour = 0, Minute = 0, Sec = 0;
};

const TLocalSecond& LocalSecond(time_t second) {
  thread_local TLocalSecond kept;
  if (kept.Second == second && kept.Zone == tzname[0] && kept.Offset == timezone) return kept;
  tm local{};
  localtime_r(&second, &local);
  kept = {second, tzname[0], timezone, EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
          local.tm_hour, local.tm_min, std::min(local.tm_sec, 59)};
  return kept;
}

}  // namespace

TDateTime Now() {
  if (nowFixed) return fixedNow;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  const TLocalSecond& local = LocalSecond(ts.tv_sec);
  return ComposeDateTime(local.Date,
                         EncodeTime(local.Hour, local.Minute, local.Sec, static_cast<int>(ts.tv_nsec / 1000000)));
}

TDateTime Date() { return std::trunc(Now()); }

TDateTime Time() {
  TDateTime now = Now();
  return now - std::trunc(now);
}

int64_t DateTimeToUnix(TDateTime value) {
  return static_cast<int64_t>(std::nearbyint((value - UnixDateDelta) * 86400.0));
}

TDateTime UnixToDateTime(int64_t seconds) { return static_cast<double>(seconds) / 86400.0 + UnixDateDelta; }

}  // namespace kuv
