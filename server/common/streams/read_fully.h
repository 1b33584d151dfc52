#pragma once
// Whole reads of streams that may hand out fewer bytes per call than asked
// (a buffered stream at the end of its file, a pipe).
#include <cstdint>

#include "platform/core/stream.h"

namespace kuv {

// Reads until count bytes arrived or the stream ends; returns the bytes read.
inline int64_t ReadFully(TStream& stream, uint8_t* buffer, int64_t count) {
  int64_t done = 0;
  for (int64_t n; done < count && (n = stream.Read(buffer + done, count - done)) > 0;) done += n;
  return done;
}

}  // namespace kuv
