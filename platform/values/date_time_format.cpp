// FormatDateTime and the date-time texts built on it.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/text/ansi_case.h"
#include "platform/values/date_time.h"

namespace kuv {

namespace {
// Formats nest (c, ddddd, t ... name other formats) at most this deep, as the platform limits them.
constexpr int kMaxNesting = 2;

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool StartsWithText(std::string_view s, size_t i, std::string_view word) {
  return s.size() - i >= word.size() && SameTextAscii(s.substr(i, word.size()), word);
}

class DateTimeFormatter {
 public:
  DateTimeFormatter(const TDateTimeSettings& settings, TDateTime value) : st_(settings) {
    DecodeDate(value, year_, month_, day_);
    DecodeTime(value, hour_, min_, sec_, msec_);
    day_of_week_ = DayOfWeek(value);
  }

  std::string Format(std::string_view format) {
    Append(format, 0);
    return std::move(out_);
  }

 private:
  void Append(std::string_view f, int level) {
    if (level >= kMaxNesting) return;
    char last_token = ' ';
    for (size_t i = 0; i < f.size();) {
      char starter = f[i];
      char token = UpperAscii(starter);
      if (IsAsciiLetter(token)) {
        // m right after an hour specifier is minutes.
        if (token == 'M' && last_token == 'H') token = 'N';
        last_token = token;
      }
      size_t count = 1;
      while (i + count < f.size() && f[i + count] == starter) ++count;
      i = Token(f, i, token, count, level);
    }
  }

  // Writes the specifier at f[i] (`count` repeats of its character); returns the next index.
  size_t Token(std::string_view f, size_t i, char token, size_t count, int level) {
    switch (token) {
      case 'Y':
        Number(count <= 2 ? year_ % 100 : year_, count <= 2 ? 2 : 4);
        return i + count;
      case 'M':
        if (count <= 2) Number(month_, count);
        else out_ += MonthName(count == 3);
        return i + count;
      case 'D':
        DaySpecifier(count, level);
        return i + count;
      case 'H':
        Number(Use12Hour(f, i + count) ? (hour_ % 12 == 0 ? 12 : hour_ % 12) : hour_, std::min<size_t>(count, 2));
        return i + count;
      case 'N':
        Number(min_, std::min<size_t>(count, 2));
        return i + count;
      case 'S':
        Number(sec_, std::min<size_t>(count, 2));
        return i + count;
      case 'Z':
        Number(msec_, count == 1 ? 1 : 3);
        return i + count;
      case 'T':
        Append(count == 1 ? st_.ShortTimeFormat : st_.LongTimeFormat, level + 1);
        return i + count;
      case 'C':
        Append(st_.ShortDateFormat, level + 1);
        if (hour_ || min_ || sec_ || msec_) {
          out_ += ' ';
          Append(st_.LongTimeFormat, level + 1);
        }
        return i + 1;
      case 'A':
        return AmPm(f, i);
      case '/':
        out_ += st_.DateSeparator;
        return i + 1;
      case ':':
        out_ += st_.TimeSeparator;
        return i + 1;
      case '"':
      case '\'':
        return Quoted(f, i);
      default:
        out_ += f[i];
        return i + 1;
    }
  }

  void DaySpecifier(size_t count, int level) {
    switch (count) {
      case 1:
      case 2:
        Number(day_, count);
        break;
      case 3:
      case 4:
        if (day_of_week_ > 0) out_ += (count == 3 ? st_.ShortDayNames : st_.LongDayNames)[day_of_week_ - 1];
        break;
      case 5:
        Append(st_.ShortDateFormat, level + 1);
        break;
      default:
        Append(st_.LongDateFormat, level + 1);
        break;
    }
  }

  std::string MonthName(bool short_name) const {
    if (month_ < 1) return {};
    return (short_name ? st_.ShortMonthNames : st_.LongMonthNames)[month_ - 1];
  }

  // The clock has 12 hours when an am/pm specifier follows before the next hour specifier.
  static bool Use12Hour(std::string_view f, size_t from) {
    bool quoted = false;
    for (size_t p = from; p < f.size(); ++p) {
      char c = f[p];
      if (c == '"' || c == '\'') {
        quoted = !quoted;
      } else if (!quoted && (c == 'h' || c == 'H')) {
        return false;
      } else if (!quoted && (c == 'a' || c == 'A')) {
        return StartsWithText(f, p, "am/pm") || StartsWithText(f, p, "a/p") || StartsWithText(f, p, "ampm");
      }
    }
    return false;
  }

  // am/pm and a/p copy their letters from the format, keeping its case; ampm uses the settings.
  size_t AmPm(std::string_view f, size_t i) {
    bool pm = hour_ >= 12;
    if (StartsWithText(f, i, "am/pm")) {
      out_ += f.substr(pm ? i + 3 : i, 2);
      return i + 5;
    }
    if (StartsWithText(f, i, "a/p")) {
      out_ += f[pm ? i + 2 : i];
      return i + 3;
    }
    if (StartsWithText(f, i, "ampm")) {
      out_ += pm ? st_.TimePMString : st_.TimeAMString;
      return i + 4;
    }
    out_ += f[i];
    return i + 1;
  }

  size_t Quoted(std::string_view f, size_t i) {
    size_t close = f.find(f[i], i + 1);
    if (close == std::string_view::npos) close = f.size();
    out_.append(f.substr(i + 1, close - i - 1));
    return std::min(close + 1, f.size());
  }

  void Number(int value, size_t width) {
    char digits[16];
    const size_t length = size_t(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    if (length < width) out_.append(width - length, '0');
    out_.append(digits, length);
  }

  const TDateTimeSettings& st_;
  int year_ = 0, month_ = 0, day_ = 0, hour_ = 0, min_ = 0, sec_ = 0, msec_ = 0, day_of_week_ = 0;
  std::string out_;
};
}  // namespace

std::string FormatDateTime(std::string_view format, TDateTime value, const TDateTimeSettings& settings) {
  return DateTimeFormatter(settings, value).Format(format);
}

std::string FormatDateTime(std::string_view format, TDateTime value) {
  return FormatDateTime(format, value, *CurrentDateTimeSettings());
}

std::string DateTimeToStr(TDateTime value) { return FormatDateTime("c", value); }
std::string DateToStr(TDateTime value) { return FormatDateTime("ddddd", value); }
std::string TimeToStr(TDateTime value) { return FormatDateTime("tt", value); }

}  // namespace kuv
