/*
 * Stores and loads integers byte by byte, so the result does not depend on the host's byte order
 * or on alignment: 0x12345678 becomes 78 56 34 12.
 */
#pragma once
// Byte helpers of the file deltas: little-endian integers.
#include <cstdint>

namespace kuv::diff {

inline void PutUInt32(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
  at[2] = static_cast<uint8_t>(value >> 16);
  at[3] = static_cast<uint8_t>(value >> 24);
}

inline uint32_t GetUInt32(const uint8_t* at) {
  // Widened before shifting: a byte promoted to int could reach the sign bit when shifted by 24.
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

inline int32_t GetInt32(const uint8_t* at) { return static_cast<int32_t>(GetUInt32(at)); }

}  // namespace kuv::diff
