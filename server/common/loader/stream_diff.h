#pragma once
// File deltas: the new stream as a delta against the old one. Both streams
// are cut into blocks of kDiffBlockSize bytes and block k of the new stream is
// encoded against block k of the old one; every block carries CRC-32 values
// (zlib's crc32) so that a wrong old file or a damaged delta is refused.
//
// Delta stream, all integers little-endian, positions 1-based:
//   block record   int32 old length, byte mode
//   mode 0 (raw)   int32 new length (0 ends the delta), and when not 0:
//                  uint32 CRC, the new block's bytes
//   mode 1 (delta) uint32 new CRC, uint32 old CRC, int32 literal count,
//                  int32 record bytes, the literals, then 10-byte records:
//                  uint16 length, int32 source in the old block, int32 target
//                  in the new block; the last record is (0, 0, new length + 1)
// The bytes of the new block between one copy's end and the next target come
// from the literals, in order.
#include <cstdint>
#include <functional>

#include "platform/core/stream.h"

namespace kuv {

inline constexpr int32_t kDiffBlockSize = 2097152;
// Bytes of one copy record of a block delta.
inline constexpr int32_t kDiffRecordSize = 10;

// Receives the number of bytes consumed since its previous call: new-block
// bytes when making, delta bytes when applying.
using TDiffProgress = std::function<void(int64_t)>;

// Appends to DeltaStream the delta of NewStream against OldStream, both read
// from their positions to their ends. Depth is the number of old positions
// tried for every new position (the update-pack builder uses 10).
void MakeStreamDiff(TStream& NewStream, TStream& OldStream, TStream& DeltaStream, const TDiffProgress& Progress,
                    int32_t Depth);

// Appends to NewStream the stream that DeltaStream rebuilds from OldStream.
// Any mismatch or damage raises "CRC Error"; the blocks written before it stay
// in NewStream, so callers apply into a temporary stream.
void ApplyStreamDiff(TStream& DeltaStream, TStream& OldStream, TStream& NewStream, const TDiffProgress& Progress);

}  // namespace kuv
