/*
 * Swaps the decimal separator in an already formatted number for the locale's character: the one
 * set through SetLocaleDecimalChar, held in one atomic for the whole process, else the C library's
 * radix, read anew at each call.
 */
#include "reports/rendering/md_localize_decimal.h"

#include <atomic>
#include <clocale>
#include <cmath>

#include "platform/values/number_format.h"

namespace kuv::Reports {

namespace {

std::atomic<char> g_localeDecimal{0};

}  // namespace

char LocaleDecimalChar() {
  if (char set = g_localeDecimal.load()) return set;
  const char* radix = std::localeconv()->decimal_point;
  return radix && radix[0] ? radix[0] : '.';
}

void SetLocaleDecimalChar(char c) { g_localeDecimal.store(c); }

std::string LocalizeDecimal(std::string_view text, std::string_view format, double value) {
  std::string result(text);
  const char local = LocaleDecimalChar(), separator = DecimalSeparator();
  if (format.find('.') == std::string_view::npos || local == separator) return result;
  if (format.find(".0") == std::string_view::npos && !(value - std::trunc(value) > 0)) return result;
  // With "." as separator and "," as local character, "12.50" becomes "12,50".
  if (size_t at = result.rfind(separator); at != std::string::npos) result[at] = local;
  return result;
}

}  // namespace kuv::Reports
