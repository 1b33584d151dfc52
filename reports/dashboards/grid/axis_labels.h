#pragma once
// Number texts and round values for the value scales of the chart modes.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/values/display_locale.h"

namespace kuv {

// One decimal, in millions ("M") from 1,000,000 and thousands ("k") from
// 1000 of the unrounded value: 999.96 gives "1000.0"; the decimal character
// is the reader's.
std::string FormatCompact(double x, TNumberSeparators separators = DisplaySeparators());
// |x| rounded up to at most two leading digits plus a half step, with x's
// sign: 1234.567 gives 1250, 51 gives 55, 999 gives 1000; below 1 gives 0.
double NiceValue(double x);
// The values a scale of length pixels from min to max marks: the multiples
// within the range of the smallest round step (1, 2 or 5 times a power of
// ten) that keeps neighbouring marks at least spacing pixels apart; none
// when the range is empty or not even one step fits.
std::vector<double> ScaleTicks(double min, double max, int32_t length, int32_t spacing);

}  // namespace kuv
