#pragma once
// The pieces a map page's data literal is made of. The data text is run as
// script in the page, so nothing taken from the data may leave its place:
// texts become double-quoted string literals in pure ASCII (Windows-1252
// bytes as \u escapes, "<" as \u003c so no text closes a script element),
// numbers are checked to be decimal numbers, and a region's coordinates
// must be nested arrays of numbers.
#include <string>
#include <string_view>

namespace kuv::Reports {

// Appends text as a double-quoted JavaScript string literal.
void AppendStringLiteral(std::string& out, std::string_view text);
std::string StringLiteral(std::string_view text);

// An optional "-", an integer part without leading zeros, an optional
// fraction and an optional exponent: a number any script reads the same way.
bool IsDecimalNumber(std::string_view text);

// The text with its first "," made ".".
std::string FirstCommaToPoint(std::string text);

// Coordinates as array content: numbers and bracketed arrays separated by
// "," (empty elements allowed), blanks between them. Anything else, or
// nesting deeper than kMaxShapeDepth, answers an empty text.
inline constexpr int kMaxShapeDepth = 8;
std::string_view CheckedShape(std::string_view shape);

}  // namespace kuv::Reports
