#pragma once
// Report numbers are formatted with the process's decimal separator; the
// reader's locale may use another. LocalizeDecimal puts the locale's
// decimal character in place of the formatted number's separator.
#include <string>
#include <string_view>

namespace kuv::Reports {

// The locale's decimal character: the radix of the process's numeric
// locale, "." when it has none, unless a test has set one.
char LocaleDecimalChar();
// 0 goes back to reading the locale.
void SetLocaleDecimalChar(char c);

// Changes the text only when the format has a ".", the locale's character
// differs from the process's separator, and the format has ".0" or the
// value has a positive fraction; then the last separator of the text (and
// only it) becomes the locale's character.
std::string LocalizeDecimal(std::string_view text, std::string_view format, double value);

}  // namespace kuv::Reports
