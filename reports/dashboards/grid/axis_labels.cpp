/*
 * Turns chart values into short texts and round numbers, working in powers of ten. The functions
 * keep no state and do not call each other: FormatCompact scales by size, NiceValue rebuilds a
 * number from its leading digits, and ScaleTicks derives a step from the range and the pixels.
 */
#include "reports/dashboards/grid/axis_labels.h"

#include <cmath>
#include <cstdio>

#include "platform/values/number_format.h"

namespace kuv {

std::string FormatCompact(double x, TNumberSeparators separators) {
  const char* suffix = "";
  double shown = x;
  if (std::fabs(x) >= 1000000) {
    shown = x / 1000000;
    suffix = "M";
  } else if (std::fabs(x) >= 1000) {
    shown = x / 1000;
    suffix = "k";
  }
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", shown);
  std::string text(buffer);
  for (char& c : text)
    if (c == '.') c = separators.Decimal;
  return text + suffix;
}

namespace {

int DigitAt(const std::string& text, size_t i) {
  return i < text.size() && text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : 0;
}

}  // namespace

double NiceValue(double x) {
  const double a = std::fabs(x);
  const std::string s = FloatToStr(a);
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", std::trunc(a));
  const std::string t(buffer);
  // For 1234.567 k is 2: lead is 12, the next digit 3 becomes 5, and 125 times 10 gives 1250. For
  // 999 the next digit 9 lifts lead from 99 to 100, giving 1000.
  const size_t k = t.size() > 2 ? 2 : t.size() - 1;
  int lead = 0;
  for (size_t i = 0; i < k; ++i) lead = lead * 10 + DigitAt(s, i);
  int g = DigitAt(s, k);
  if (g > 0) {
    if (g > 5) {
      ++lead;
      g = 0;
    } else {
      g = 5;
    }
  }
  const double result = (lead * 10 + g) * std::pow(10.0, static_cast<double>(t.size() - k - 1));
  return x < 0 ? -result : result;
}

std::vector<double> ScaleTicks(double min, double max, int32_t length, int32_t spacing) {
  if (!(max > min) || spacing <= 0 || length < spacing) return {};
  // The smallest step that keeps the spacing: 0 to 100 on 200 pixels with 50 between marks needs
  // 25. Power is 10, so 10 and 20 fail and 50 is taken, marking 0, 50 and 100.
  const double least = (max - min) * spacing / length;
  const double power = std::pow(10.0, std::floor(std::log10(least)));
  double step = 10 * power;
  for (double factor : {1.0, 2.0, 5.0})
    if (factor * power >= least * (1 - 1e-9)) {
      step = factor * power;
      break;
    }
  // Counted from a whole multiple so that marks do not gather rounding errors.
  const double first = std::ceil(min / step - 1e-9);
  std::vector<double> ticks;
  for (double k = first; k * step <= max + step * 1e-9; ++k) ticks.push_back(k == 0 ? 0.0 : k * step);
  return ticks;
}

}  // namespace kuv
