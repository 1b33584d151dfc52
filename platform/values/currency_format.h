#pragma once
// The system's currency: its symbol ("R$") and decimals (2), and values in
// the currency format: the symbol, a space, the value grouped in thousands
// with the currency decimals, under the given separators (a display
// locale's); a negative value is led by a minus sign.
#include <string>

#include "platform/values/display_locale.h"

namespace kuv {

const std::string& CurrencyString();
int CurrencyDecimals();
std::string FormatCurrency(double value, TNumberSeparators separators);

}  // namespace kuv
