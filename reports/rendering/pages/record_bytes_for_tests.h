#pragma once
// Tests only: record bytes written by hand from the tag bag's table, one
// piece at a time (all integers little-endian).
#include <cstdint>
#include <string>

namespace kuv::test {

inline std::string I32(int32_t v) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = char(uint32_t(v) >> (8 * i));
  return out;
}

inline std::string U16(uint16_t v) { return {char(v & 0xFF), char(v >> 8)}; }

inline std::string Name(const std::string& name) { return I32(int32_t(name.size())) + name; }

// An entry of type 3 (integer).
inline std::string IntEntry(const std::string& name, int32_t v) { return Name(name) + U16(3) + I32(v); }
// An entry of type 256 (string).
inline std::string TextEntry(const std::string& name, const std::string& text) {
  return Name(name) + U16(256) + I32(int32_t(text.size())) + text;
}
// An entry of type 11 (boolean: -1 true, 0 false).
inline std::string BoolEntry(const std::string& name, bool v) { return Name(name) + U16(11) + U16(v ? 0xFFFF : 0); }
// An entry of type 5 (double).
inline std::string DoubleEntry(const std::string& name, double v) {
  std::string bytes(8, '\0');
  __builtin_memcpy(bytes.data(), &v, 8);
  return Name(name) + U16(5) + bytes;
}

// 1.0 and 2.0 as 10-byte extended values.
inline const std::string kExtOne("\0\0\0\0\0\0\0\x80\xFF\x3F", 10);
inline const std::string kExtTwo("\0\0\0\0\0\0\0\x80\x00\x40", 10);
inline const std::string kExtZero(10, '\0');

}  // namespace kuv::test
