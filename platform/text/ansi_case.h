#pragma once
// Case mapping and case-insensitive comparison of Windows-1252 texts, as the
// platform's "Ansi" routines do them; ASCII-only folding is kept apart for
// the components that ask for it.
#include <string>
#include <string_view>

namespace kuv {

char AnsiUpperChar(char c);
char AnsiLowerChar(char c);
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);

// Locale-aware comparison ignoring case: letters order by their base letter
// first (so accented letters sort beside their plain form), then by accent.
// Returns <0, 0 or >0.
int AnsiCompareText(std::string_view a, std::string_view b);
bool AnsiSameText(std::string_view a, std::string_view b);
// Case-sensitive locale-aware comparison.
int AnsiCompareStr(std::string_view a, std::string_view b);

// Folds only a..z.
char UpperAscii(char c);
std::string UpperCaseAscii(std::string_view s);
bool SameTextAscii(std::string_view a, std::string_view b);
int CompareTextAscii(std::string_view a, std::string_view b);

}  // namespace kuv
