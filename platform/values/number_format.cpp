#include "platform/values/number_format.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/text/ansi_case.h"
#include "platform/values/display_locale.h"
#include "platform/values/float_decimal.h"
#include "platform/values/value_errors.h"

namespace kuv {

namespace {
std::atomic<char> g_decimal_separator{'.'};
std::atomic<char> g_thousand_separator{','};

constexpr int kGeneralPrecision = 15;

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Writes 0.Digits x 10^Exponent in fixed notation (Digits not empty).
std::string FixedText(const TFloatDecimal& dec, char sep) {
  std::string out;
  const auto& d = dec.Digits;
  int n = static_cast<int>(d.size());
  if (dec.Exponent <= 0) {
    out = "0";
    out += sep;
    out.append(-dec.Exponent, '0');
    out += d;
    return out;
  }
  for (int i = 0; i < dec.Exponent; ++i) out += i < n ? d[i] : '0';
  if (n > dec.Exponent) {
    out += sep;
    out.append(d, dec.Exponent);
  }
  return out;
}

std::string ScientificText(const TFloatDecimal& dec, char sep) {
  std::string out(1, dec.Digits[0]);
  if (dec.Digits.size() > 1) {
    out += sep;
    out.append(dec.Digits, 1);
  }
  out += 'E';
  out += std::to_string(dec.Exponent - 1);
  return out;
}
}  // namespace

char DecimalSeparator() { return g_decimal_separator.load(std::memory_order_relaxed); }
void SetDecimalSeparator(char c) { g_decimal_separator.store(c, std::memory_order_relaxed); }
char ThousandSeparator() { return g_thousand_separator.load(std::memory_order_relaxed); }
void SetThousandSeparator(char c) { g_thousand_separator.store(c, std::memory_order_relaxed); }

std::string FloatToStr(double value) { return FloatToStr(value, ModuleSeparators()); }

std::string FloatToStr(double value, TNumberSeparators separators) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  TFloatDecimal dec = FloatToDecimal(value, kGeneralPrecision);
  if (dec.Digits.empty()) return "0";
  std::string out = dec.Negative ? "-" : "";
  const char sep = separators.Decimal;
  // Fixed while it needs no more than 15 integer digits and 3 leading zeros after the point.
  if (dec.Exponent > kGeneralPrecision || dec.Exponent < -3) return out + ScientificText(dec, sep);
  return out + FixedText(dec, sep);
}

std::string CurrToStr(int64_t scaled) {
  // Magnitude as unsigned so that the lowest value keeps its last digit.
  uint64_t mag = scaled < 0 ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  std::string out = scaled < 0 ? "-" : "";
  out += std::to_string(mag / 10000);
  std::string frac = std::to_string(10000 + mag % 10000).substr(1);
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  if (!frac.empty()) out += DecimalSeparator() + frac;
  return out;
}

bool TryStrToFloat(std::string_view text, double& out) {
  std::string_view s = TrimSpaces(text);
  bool negative = !s.empty() && s.front() == '-';
  std::string_view body = !s.empty() && (s.front() == '-' || s.front() == '+') ? s.substr(1) : s;
  if (SameTextAscii(body, "INF") || (SameTextAscii(body, "NAN") && body.size() == s.size())) {
    double v = SameTextAscii(body, "INF") ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    out = negative ? -v : v;
    return true;
  }
  // Normalise to "[-]digits[.digits][e[sign]digits]" for from_chars, which knows no locale.
  std::string norm = negative ? "-" : "";
  char sep = DecimalSeparator();
  size_t i = 0;
  int mantissa_digits = 0;
  bool seen_sep = false;
  for (; i < body.size(); ++i) {
    char c = body[i];
    if (c >= '0' && c <= '9') {
      ++mantissa_digits;
      norm += c;
    } else if (c == sep && !seen_sep) {
      seen_sep = true;
      norm += '.';
    } else {
      break;
    }
  }
  if (mantissa_digits == 0) return false;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    norm += 'e';
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) norm += body[i++];
    size_t exp_start = i;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') norm += body[i++];
    if (i == exp_start) return false;
  }
  if (i != body.size()) return false;
  double v = 0;
  auto res = std::from_chars(norm.data(), norm.data() + norm.size(), v);
  if (res.ec != std::errc() || res.ptr != norm.data() + norm.size()) return false;
  out = v;
  return true;
}

double StrToFloat(std::string_view text) {
  double v = 0;
  if (!TryStrToFloat(text, v)) throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
  return v;
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

namespace {
// Reads an integer of `bits` width (32 or 64). Hexadecimal may use the whole
// unsigned width and wraps into the signed type, as the platform's reader does.
bool ParseInteger(std::string_view text, int bits, int64_t& out) {
  std::string_view s = text;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s.front() == '$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty() || s.front() == '+' || s.front() == '-') return false;
  uint64_t mag = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), mag, base);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return false;
  uint64_t unsigned_max = bits == 64 ? UINT64_MAX : UINT32_MAX;
  uint64_t signed_max = unsigned_max >> 1;
  if (base == 16) {
    if (mag > unsigned_max) return false;
    int64_t v = bits == 64 ? static_cast<int64_t>(mag) : static_cast<int32_t>(static_cast<uint32_t>(mag));
    out = negative ? static_cast<int64_t>(0 - static_cast<uint64_t>(v)) : v;
    if (bits == 32) out = static_cast<int32_t>(out);
    return true;
  }
  if (mag > signed_max + (negative ? 1 : 0)) return false;
  out = negative ? static_cast<int64_t>(0 - mag) : static_cast<int64_t>(mag);
  return true;
}

[[noreturn]] void InvalidInteger(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}
}  // namespace

bool TryStrToInt64(std::string_view text, int64_t& out) { return ParseInteger(text, 64, out); }

bool TryStrToInt(std::string_view text, int32_t& out) {
  int64_t v = 0;
  if (!ParseInteger(text, 32, v)) return false;
  out = static_cast<int32_t>(v);
  return true;
}

int32_t StrToInt(std::string_view text) {
  int32_t v = 0;
  if (!TryStrToInt(text, v)) InvalidInteger(text);
  return v;
}

int64_t StrToInt64(std::string_view text) {
  int64_t v = 0;
  if (!TryStrToInt64(text, v)) InvalidInteger(text);
  return v;
}

int32_t StrToIntDef(std::string_view text, int32_t fallback) {
  int32_t v = 0;
  return TryStrToInt(text, v) ? v : fallback;
}

int64_t StrToInt64Def(std::string_view text, int64_t fallback) {
  int64_t v = 0;
  return TryStrToInt64(text, v) ? v : fallback;
}

}  // namespace kuv
