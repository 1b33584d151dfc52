#pragma once
// Values of the current row of an item as literals of the query language:
// the right members of context conditions and the values of action links.
// Texts are quoted with the quote they do not hold; a text with both quotes
// raises "Valor de filtro inválido: <text>", so no value can end its quote
// early and change the query around it.
#include <string>
#include <string_view>

#include "platform/values/variant.h"

namespace kuv::Reports {

// "." as decimal separator whatever the locale, general format.
std::string DotFloatText(double value);
// The date-time quoted in format, whose "/" and ":" stand as they are.
std::string QuotedDateText(double value, std::string_view format);
// The right member of a context condition. A text becomes the date literal
// 'mm/dd/yyyy hh:nn:ss' only when it compares with a date attribute and
// reads as a date; only its first 255 characters count. Kinds without a
// literal give the empty text.
std::string ContextLiteral(const Variant& value, bool dateAttribute);

}  // namespace kuv::Reports
