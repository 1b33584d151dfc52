#pragma once
// The value axis' scale: a range that holds the data and zero, cut into
// labelled steps of 1, 2 or 5 times a power of ten, as fine as the space
// between two labels allows.
#include <string>
#include <vector>

#include "platform/values/display_locale.h"

namespace kuv::Charts {

struct TChartScale {
  double Min = 0;
  double Max = 1;
  double Step = 1;
  // The labelled values from Min to Max.
  std::vector<double> Ticks() const;
};

// low and high: the data's range; pixels: the axis' length; minPixels: the
// least distance between two labels.
TChartScale NiceChartScale(double low, double high, int pixels, int minPixels);

// A label's text: the value with up to 15 significant digits, its whole
// part grouped in thousands, in the separators of the form the reader sees
// numbers in.
std::string ChartValueText(double value, TNumberSeparators separators = DisplaySeparators());

}  // namespace kuv::Charts
