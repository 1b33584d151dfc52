#pragma once
// The header of a download in progress ("<file>.~tmp") whose checksum is
// known, 12 bytes before the bytes received so far:
//   0  "TMPD"   signature
//   4  4 bytes  zero
//   8  uint32   the checksum the finished file must have
// A download without a checksum has no header.
#include <cstdint>

#include "platform/core/stream.h"

namespace kuv {

inline constexpr int64_t kDownloadHeaderSize = 12;

void WriteDownloadHeader(TStream& stream, uint32_t checksum);
// True when the stream starts with a header for that checksum (the
// signature compared up to a zero byte).
bool ReadDownloadHeader(TStream& stream, uint32_t checksum);

}  // namespace kuv
