#pragma once
// Date-time as the platform's double: whole days since 1899-12-30, the
// fraction the time of day. Before 1899-12-30 the value is negative and the
// fraction is still the time of day: -1.25 is 1899-12-29 06:00.
// Formatting and parsing use process-wide settings (Brazilian defaults).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kuv {

using TDateTime = double;

inline constexpr double MSecsPerDay = 86400000.0;
inline constexpr double UnixDateDelta = 25569.0;  // 1970-01-01 as a date-time

// The formats and names that FormatDateTime and StrToDateTime use.
struct TDateTimeSettings {
  char DateSeparator = '/';
  char TimeSeparator = ':';
  std::string ShortDateFormat = "dd/mm/yyyy";
  std::string LongDateFormat = "dddd, d' de 'mmmm' de 'yyyy";
  std::string ShortTimeFormat = "hh:nn";
  std::string LongTimeFormat = "hh:nn:ss";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  std::array<std::string, 12> ShortMonthNames;  // Windows-1252
  std::array<std::string, 12> LongMonthNames;
  std::array<std::string, 7> ShortDayNames;  // Sunday first
  std::array<std::string, 7> LongDayNames;
  // Two-digit years fall within this many years before the current year and the rest after it.
  int TwoDigitYearCenturyWindow = 50;
  TDateTimeSettings();  // fills the Brazilian Portuguese names
};

// The process-wide settings: a copy to change and set, or a shared read-only
// snapshot; a change applies to later calls.
TDateTimeSettings DateTimeSettings();
std::shared_ptr<const TDateTimeSettings> CurrentDateTimeSettings();
void SetDateTimeSettings(const TDateTimeSettings& settings);

// EncodeDate raises EConvertError "Invalid argument to date encode" and
// EncodeTime "Invalid argument to time encode" outside years 1..9999, real
// months/days, hours < 24, minutes/seconds < 60, milliseconds < 1000.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out);
// The date and time joined as the platform joins them (negative dates subtract the time).
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

// Decoding rounds to the millisecond. Values outside 0001-01-01..9999-12-31
// (and NaN) decode to year, month and day 0 as the platform does.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
int DayOfWeek(TDateTime value);  // 1 = Sunday .. 7 = Saturday
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

TDateTime Now();   // local time, millisecond resolution
// Tests fix what Now() answers (report headers, caption macros); an empty
// value hands it back to the system clock.
void SetNowForTests(std::optional<TDateTime> fixed);
TDateTime Date();  // today, local time
TDateTime Time();  // the time of day, local time

int64_t DateTimeToUnix(TDateTime value);  // whole seconds, rounded
TDateTime UnixToDateTime(int64_t seconds);

// Specifiers: c d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh n nn
// s ss z zzz t tt am/pm a/p ampm, "/" and ":" as the separators of the
// settings, text between single or double quotes as it stands; m or mm
// right after an h or hh specifier means minutes. Other characters stand
// for themselves.
std::string FormatDateTime(std::string_view format, TDateTime value);
std::string FormatDateTime(std::string_view format, TDateTime value, const TDateTimeSettings& settings);

// ShortDateFormat, then a space and LongTimeFormat when the time is not 0.
std::string DateTimeToStr(TDateTime value);
std::string DateToStr(TDateTime value);
std::string TimeToStr(TDateTime value);

// Reads a date in the order of ShortDateFormat (day, month, year with the
// date separator; a missing year is the current year; two-digit years by the
// century window), then an optional time "h:n[:s[.z]]" with optional AM/PM;
// a text with only a time gives that time. Failures raise EConvertError
// "'<text>' is not a valid date and time" ("... date", "... time").
TDateTime StrToDateTime(std::string_view text);
bool TryStrToDateTime(std::string_view text, TDateTime& out);
TDateTime StrToDate(std::string_view text);
bool TryStrToDate(std::string_view text, TDateTime& out);
TDateTime StrToTime(std::string_view text);
bool TryStrToTime(std::string_view text, TDateTime& out);

}  // namespace kuv
