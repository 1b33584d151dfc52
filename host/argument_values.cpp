/*
 * Turns a name=value argument into its name and a Variant typed by the look of the value. Quotes
 * are tried first, then integer, floating number and date, and what fits none stays text. The
 * helpers test the form; range and calendar are tested after them, so a value of the right form
 * that cannot be held raises instead of passing as text.
 */
#include "host/argument_values.h"

#include <charconv>
#include <cstdint>

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"

namespace kuv {

namespace {

// Reads digits at t[i..]; returns how many.
size_t Digits(const std::string& t, size_t& i) {
  size_t start = i;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  return i - start;
}

bool IsInteger(const std::string& t) {
  size_t i = t.size() > 0 && t[0] == '-' ? 1 : 0;
  size_t n = Digits(t, i);
  // A lone "-" has no digits and fails here. A value of 19 digits could overflow 64 bits, so it
  // ends up as text.
  return n > 0 && n <= 18 && i == t.size();
}

bool IsFloating(const std::string& t) {
  size_t i = t.size() > 0 && t[0] == '-' ? 1 : 0;
  // Digits are needed on both sides of the point: "1.5e3" is a number, while "5." and "1e5" stay
  // text.
  if (Digits(t, i) == 0 || i >= t.size() || t[i++] != '.' || Digits(t, i) == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (Digits(t, i) == 0) return false;
  }
  return i == t.size();
}

// yyyy-mm-dd[Thh:nn[:ss]]: the fields, or nothing.
bool ParseDate(const std::string& t, int (&f)[6]) {
  static const char kSeps[] = {'-', '-', 'T', ':', ':'};
  static const size_t kWidths[] = {4, 2, 2, 2, 2, 2};
  size_t i = 0;
  for (int& v : f) v = 0;
  for (int k = 0; k < 6; ++k) {
    if (k > 0) {
      // The text may end after the day (k is 3) or the minutes (k is 5); "2024-03-05T10" runs out
      // at k 4 and is no date.
      if (i == t.size() && (k == 3 || k == 5)) return true;
      if (i >= t.size() || t[i++] != kSeps[k - 1]) return false;
    }
    size_t start = i;
    if (Digits(t, i) != kWidths[k]) return false;
    f[k] = std::stoi(t.substr(start, kWidths[k]));
  }
  return i == t.size();
}

}  // namespace

Variant ParseArgumentValue(const std::string& name, const std::string& text) {
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') return Variant(text.substr(1, text.size() - 2));
  auto refuse = [&](const char* what) { return Exception("kuvhost: " + name + ": " + what + ": " + text); };
  if (IsInteger(text)) {
    int64_t v = std::stoll(text);  // at most 18 digits: always held
    if (v >= INT32_MIN && v <= INT32_MAX) return Variant(static_cast<int32_t>(v));
    return Variant(v);
  }
  if (IsFloating(text)) {
    double v = 0;
    auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    // "1.0e999" has the form but exceeds a double, so it raises.
    if (error != std::errc() || stop != text.data() + text.size()) throw refuse("number out of range");
    return Variant(v);
  }
  int f[6];
  if (ParseDate(text, f)) {
    TDateTime date = 0, time = 0;
    if (!TryEncodeDate(f[0], f[1], f[2], date) || !TryEncodeTime(f[3], f[4], f[5], 0, time)) throw refuse("not a date");
    return Variant::FromDate(date + time);
  }
  return Variant(text);
}

std::pair<std::string, Variant> ParseArgument(const std::string& argument) {
  size_t eq = argument.find('=');
  // The first "=" splits: "a=b=c" gives the name "a" and the value "b=c".
  if (eq == std::string::npos || eq == 0) throw Exception("Expected name=value, got \"" + argument + "\"");
  // The terminal speaks UTF-8; the system's texts are Windows-1252.
  std::string name = Utf8ToCp1252(argument.substr(0, eq));
  return {name, ParseArgumentValue(name, Utf8ToCp1252(argument.substr(eq + 1)))};
}

}  // namespace kuv
