#pragma once
// Tests only: the little-endian bytes of a 32-bit value, for fixtures
// written by hand.
#include <cstdint>
#include <string>

namespace kuv {

inline std::string Le32(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

}  // namespace kuv
