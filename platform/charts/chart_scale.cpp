#include "platform/charts/chart_scale.h"

#include <algorithm>
#include <cmath>

namespace kuv::Charts {

namespace {

// Rounding slack, so that a bound equal to a step's multiple stays on it.
constexpr double kSlack = 1e-9;

TChartScale Spanning(double low, double high, double step) {
  return {std::floor(low / step + kSlack) * step, std::ceil(high / step - kSlack) * step, step};
}

}  // namespace

std::vector<double> TChartScale::Ticks() const {
  std::vector<double> ticks;
  const long count = std::lround((Max - Min) / Step);
  for (long i = 0; i <= count; ++i) {
    const double tick = Min + static_cast<double>(i) * Step;
    ticks.push_back(std::fabs(tick) < Step * kSlack ? 0 : tick);  // zero, not the float noise near it
  }
  return ticks;
}

TChartScale NiceChartScale(double low, double high, int pixels, int minPixels) {
  low = std::min(low, 0.0);
  high = std::max(high, 0.0);
  if (!std::isfinite(high - low)) return {};
  if (high <= low) high = low + 1;
  const int steps = std::max(1, pixels / std::max(1, minPixels));
  const double raw = (high - low) / steps;
  double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  // The first step of 1, 2 or 5 times a power of ten whose whole range fits.
  for (;;) {
    for (double factor : {1.0, 2.0, 5.0}) {
      const TChartScale scale = Spanning(low, high, factor * magnitude);
      if ((scale.Max - scale.Min) / scale.Step <= steps + kSlack) return scale;
    }
    magnitude *= 10;
  }
}

std::string ChartValueText(double value, TNumberSeparators separators) {
  std::string text = FloatToStr(value, separators);
  if (text.find_first_of("Ee") != std::string::npos) return text;
  // The whole part grouped in thousands, as the tables beside the chart show it.
  const size_t begin = text[0] == '-' ? 1 : 0;
  size_t at = std::min(text.find(separators.Decimal, begin), text.size());
  for (; at > begin + 3; at -= 3) text.insert(at - 3, 1, separators.Thousand);
  return text;
}

}  // namespace kuv::Charts
