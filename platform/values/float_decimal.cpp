#include "platform/values/float_decimal.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace kuv {

namespace {

constexpr double kWholeDigitsBelow = 1e15;

void TrimTrailingZeros(TFloatDecimal& dec) {
  while (!dec.Digits.empty() && dec.Digits.back() == '0') dec.Digits.pop_back();
  if (dec.Digits.empty()) dec.Exponent = 0;
}
}  // namespace

TFloatDecimal FloatToDecimal(double value, int precision) {
  TFloatDecimal dec;
  dec.Negative = std::signbit(value);
  if (value == 0) return dec;
  // A whole number below 10^15 is its own digits, exactly: the 17 digits
  // below would be the same followed by zeros (a table's quantities and
  // counts go this way, at a fraction of the cost).
  if (const double magnitude = std::fabs(value); magnitude < kWholeDigitsBelow && magnitude == std::trunc(magnitude)) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, uint64_t(magnitude)).ptr;
    dec.Digits.assign(digits, end);
    dec.Exponent = int(end - digits);
    RoundDecimals(dec, precision - dec.Exponent);
    return dec;
  }
  // 17 significant digits pin the binary value down; the rounding to the
  // wanted precision is then half away from zero, as the platform rounds.
  // to_chars ignores the C locale.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 16);
  std::string_view text(buf, res.ptr - buf);
  auto e = text.find('e');
  // d.ddd…: the point taken out, the digits stored at once.
  char digits[24];
  size_t n = 0;
  for (char c : text.substr(0, e))
    if (c != '.') digits[n++] = c;
  dec.Digits.assign(digits, n);
  int exp10 = 0;
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exp10);
  dec.Exponent = exp10 + 1;
  RoundDecimals(dec, precision - dec.Exponent);
  return dec;
}

void RoundDecimals(TFloatDecimal& dec, int decimals) {
  int keep = dec.Exponent + decimals;
  if (keep >= static_cast<int>(dec.Digits.size())) {
    TrimTrailingZeros(dec);
    return;
  }
  if (keep < 0) {
    dec.Digits.clear();
    dec.Exponent = 0;
    return;
  }
  bool up = dec.Digits[keep] >= '5';
  dec.Digits.resize(keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && dec.Digits[i] == '9') dec.Digits[i--] = '0';
    if (i >= 0) {
      ++dec.Digits[i];
    } else {
      dec.Digits.insert(dec.Digits.begin(), '1');
      ++dec.Exponent;
    }
  }
  TrimTrailingZeros(dec);
}

}  // namespace kuv
