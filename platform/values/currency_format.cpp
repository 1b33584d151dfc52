#include "platform/values/currency_format.h"

#include "platform/values/display_locale.h"

namespace kuv {

const std::string& CurrencyString() {
  static const std::string symbol = "R$";
  return symbol;
}

int CurrencyDecimals() { return 2; }

std::string FormatCurrency(double value, TNumberSeparators separators) {
  std::string digits = "#,##0";
  if (CurrencyDecimals() > 0) digits += "." + std::string(static_cast<size_t>(CurrencyDecimals()), '0');
  const std::string symbol = "\"" + CurrencyString() + " \"";
  return FormatFloat(symbol + digits + ";-" + symbol + digits, value, separators);
}

}  // namespace kuv
