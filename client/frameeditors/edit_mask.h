#pragma once
// Edit masks of fields: "<mask>[;<keep literals>[;<blank>]]". In the mask
// L l A a C c 0 9 # each take one character of the value, '\' makes the
// next character a literal, '>' and '<' switch to upper and lower case ("<>"
// back to as typed), '!' is ignored; every other character is a literal.
#include <string>

namespace kuv {

// The value's characters in the mask's places, in order, with the literals
// between them; places the value does not reach take the blank character
// ('_' unless the mask names one).
std::string FormatMaskText(const std::string& editMask, const std::string& value);

}  // namespace kuv
