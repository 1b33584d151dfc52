/*
 * Turns Windows-1252 text into UTF-8 by passing it to Cp1252ToUtf8.
 */
#include "reports/rendering/pages/ansi_to_utf8.h"

#include "platform/text/cp1252.h"

namespace kuv {

std::string AnsiToUtf8Text(std::string_view text) { return Cp1252ToUtf8(text); }

}  // namespace kuv
