#pragma once
// The a..z folding of UpperAscii as an inline routine, for loops that fold
// a character at a time (hashing, comparing names): an exported function of
// a PIC library is never inlined into them.

namespace kuv {

inline char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace kuv
