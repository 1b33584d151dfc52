#pragma once
// Byte helpers of the file deltas: little-endian integers and whole reads of
// streams that may hand out fewer bytes per call than asked.
#include <cstdint>

#include "platform/core/stream.h"

namespace kuv::diff {

inline void PutUInt32(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
  at[2] = static_cast<uint8_t>(value >> 16);
  at[3] = static_cast<uint8_t>(value >> 24);
}

inline uint32_t GetUInt32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

inline int32_t GetInt32(const uint8_t* at) { return static_cast<int32_t>(GetUInt32(at)); }

// Reads until count bytes arrived or the stream ends; returns the bytes read.
inline int64_t ReadFully(TStream& stream, uint8_t* buffer, int64_t count) {
  int64_t done = 0;
  for (int64_t n; done < count && (n = stream.Read(buffer + done, count - done)) > 0;) done += n;
  return done;
}

}  // namespace kuv::diff
