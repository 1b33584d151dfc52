#pragma once
// Small text routines of the expression languages.
#include <string>
#include <string_view>

namespace kuv {

// Without the leading and trailing blanks and control characters (bytes up to ' ').
std::string_view TrimBlanks(std::string_view text);
// Folds only A..Z to a..z (the languages compare their words this way).
std::string LowerCaseAscii(std::string_view text);
// A text as a literal of the filter language, which has no escape: in double
// quotes, or in single quotes when it holds a double quote; a text holding
// both kinds is cut at its first double quote.
std::string FilterLiteral(const std::string& text);

}  // namespace kuv
