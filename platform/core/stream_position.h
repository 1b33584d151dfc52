#pragma once
// What the streams over bytes in memory share: reading at a position and
// the position a seek goes to.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/core/stream.h"

namespace kuv {

// Reads from bytes of that size at position, which moves past what is read.
inline int64_t ReadAt(const void* bytes, int64_t size, int64_t& position, void* buffer, int64_t count) {
  int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, size - position));
  if (n > 0) std::memcpy(buffer, static_cast<const char*>(bytes) + position, static_cast<size_t>(n));
  position += n;
  return n;
}

// Where a seek from position in bytes of that size goes: never before the start.
inline int64_t SeekTarget(int64_t position, int64_t size, int64_t offset, SeekOrigin origin) {
  int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? position : size;
  return std::max<int64_t>(0, base + offset);
}

}  // namespace kuv
