#pragma once
// Check digits of bar codes, as the expression functions "codean" and
// "calculadigitobarra" append them.
#include <string_view>

namespace kuv {

// EAN: each digit weighted 3 or 1 alternately from the right (the last digit
// 3); the check digit makes the weighted sum a multiple of 10. A character
// that is not a digit raises the platform's conversion error; the empty text
// gives '0'.
char EanCheckDigit(std::string_view digits);

// The table rule: the character at position i (from 1) of a text of n
// characters is weighted by entry i + (n mod 2) of the table 1, 3, 1, 3, ...
// (odd entries 1, even entries 3), and a character that is not a digit counts
// as 0. For texts of digits it gives the EAN digit. The table of the system
// has 15 entries (texts of up to 14 characters); longer texts continue its
// pattern.
char TableCheckDigit(std::string_view text);

}  // namespace kuv
