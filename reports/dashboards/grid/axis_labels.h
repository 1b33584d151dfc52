#pragma once
// Number texts and round values for the value scales of the chart modes.
#include <string>

#include "platform/values/display_locale.h"

namespace kuv {

// One decimal, in millions ("M") from 1,000,000 and thousands ("k") from
// 1000 of the unrounded value: 999.96 gives "1000.0"; the decimal character
// is the reader's.
std::string FormatCompact(double x, TNumberSeparators separators = DisplaySeparators());
// |x| rounded up to at most two leading digits plus a half step, with x's
// sign: 1234.567 gives 1250, 51 gives 55, 999 gives 1000; below 1 gives 0.
double NiceValue(double x);

}  // namespace kuv
