#pragma once
// The header of a delta file (".diff"), 16 bytes before the delta stream:
//   0  "UPDF", 0      signature
//   5  1 byte         reserved (0)
//   6  1              format
//   7  1 byte         reserved (0)
//   8  int32          checksum of the old file the delta applies to
//  12  int32          checksum of the new file it rebuilds
// Checksums are the CRC-32 register without final complement over the whole
// file. The update-pack builder writes it and the module loader reads it.
#include <cstdint>

#include "platform/core/stream.h"

namespace kuv {

inline constexpr int64_t kDeltaFileHeaderSize = 16;

void WriteDeltaFileHeader(TStream& stream, uint32_t baseChecksum, uint32_t newChecksum);

// Reads the header; true when its signature is "UPDF" (the bytes up to the
// first zero, at most 6) and it rebuilds the file of expectedChecksum.
bool ReadDeltaFileHeader(TStream& stream, uint32_t expectedChecksum);

}  // namespace kuv
