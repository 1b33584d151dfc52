#pragma once
// Number texts as the platform writes and reads them, under the module-wide
// decimal and thousands separators (process-wide; the library entry sets the
// decimal separator to "." for every call).
#include <cstdint>
#include <string>
#include <string_view>

namespace kuv {

char DecimalSeparator();
void SetDecimalSeparator(char c);  // default '.'
char ThousandSeparator();
void SetThousandSeparator(char c);  // default ','

// General format with 15 significant digits: fixed notation while the
// decimal exponent allows it (at most 15 integer digits and at most 3
// zeros right after the point), else "d.dddE[-]x": 0.1 -> "0.1", 1e20 -> "1E20",
// 1e-5 -> "1E-5", -0.0 -> "0", NaN "NAN", infinities "INF"/"-INF".
std::string FloatToStr(double value);
// Currency (value x 10000) in general format: "1.5", "-0.0001".
std::string CurrToStr(int64_t scaled);

// Optional spaces, sign, digits with the decimal separator, optional
// exponent, optional spaces; "INF", "-INF" and "NAN" too. Raises
// EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(std::string_view text);
bool TryStrToFloat(std::string_view text, double& out);

std::string IntToStr(int64_t value);
// Optional leading spaces, sign, decimal digits or hexadecimal after "$" or
// "0x". Raises EConvertError "'<text>' is not a valid integer value".
int32_t StrToInt(std::string_view text);
int64_t StrToInt64(std::string_view text);
bool TryStrToInt(std::string_view text, int32_t& out);
bool TryStrToInt64(std::string_view text, int64_t& out);
int32_t StrToIntDef(std::string_view text, int32_t fallback);
int64_t StrToInt64Def(std::string_view text, int64_t fallback);

// The platform's format masks: "positive;negative;zero" sections (an empty
// or missing section falls back to the first; the negative section is
// written without a minus sign); 0 a digit, # a digit when significant, the
// first "." the decimal point, "," anywhere before it turns on thousands
// grouping, E+ E- e+ e- scientific notation with as many exponent digits as
// zeros follow; text in single or double quotes as it stands. The value is
// first rounded to 15 significant digits, then half away from zero. An empty
// mask gives FloatToStr.
std::string FormatFloat(std::string_view mask, double value);

}  // namespace kuv
