/*
 * Encodes a new stream against an old one, one pair of blocks at a time. MakeStreamDiff reads both
 * streams in step and writes the old block's length; GoesRaw then decides whether WriteRawBlock
 * copies the new block or TBlockDiff encodes it behind the two CRCs. The empty raw block written
 * when the new stream runs out doubles as the end mark.
 */
#include <memory>

#include "server/common/hash/crc32.h"
#include "server/common/loader/block_diff.h"
#include "server/common/loader/diff_bytes.h"
#include "server/common/loader/stream_diff.h"
#include "server/common/streams/read_fully.h"

namespace kuv {

namespace {

// Blocks too short to match, or an old block much shorter than the new one,
// travel as they are.
bool GoesRaw(int64_t n, int64_t o) { return n < 4 || o < 4 || o < n / 4; }

void WriteRawBlock(TStream& delta, std::span<const uint8_t> block) {
  uint8_t head[9];
  head[0] = 0;
  diff::PutUInt32(head + 1, static_cast<uint32_t>(block.size()));
  if (block.empty()) {
    delta.WriteBuffer(head, 5);
    return;
  }
  diff::PutUInt32(head + 5, StreamCRC32(block.data(), block.size()));
  delta.WriteBuffer(head, sizeof head);
  delta.WriteBuffer(block.data(), static_cast<int64_t>(block.size()));
}

}  // namespace

void MakeStreamDiff(TStream& NewStream, TStream& OldStream, TStream& DeltaStream, const TDiffProgress& Progress,
                    int32_t Depth) {
  auto newBuffer = std::make_unique_for_overwrite<uint8_t[]>(kDiffBlockSize);
  auto oldBuffer = std::make_unique_for_overwrite<uint8_t[]>(kDiffBlockSize);
  TBlockDiff blockDiff;
  for (;;) {
    // Blocks are paired by number, not by content: bytes inserted early in the new stream shift
    // its later blocks against the old ones.
    int64_t n = ReadFully(NewStream, newBuffer.get(), kDiffBlockSize);
    int64_t o = ReadFully(OldStream, oldBuffer.get(), kDiffBlockSize);
    std::span<const uint8_t> newBlock(newBuffer.get(), static_cast<size_t>(n));
    std::span<const uint8_t> oldBlock(oldBuffer.get(), static_cast<size_t>(o));
    uint8_t oldLength[4];
    diff::PutUInt32(oldLength, static_cast<uint32_t>(o));
    DeltaStream.WriteBuffer(oldLength, sizeof oldLength);
    if (GoesRaw(n, o)) {
      WriteRawBlock(DeltaStream, newBlock);
      // GoesRaw accepts every n below 4, so the exhausted new stream lands here; old bytes beyond
      // this block are left unread.
      if (n == 0) return;
      if (Progress) Progress(n);
      continue;
    }
    uint8_t head[9];
    head[0] = 1;
    diff::PutUInt32(head + 1, StreamCRC32(newBlock.data(), newBlock.size()));
    diff::PutUInt32(head + 5, StreamCRC32(oldBlock.data(), oldBlock.size()));
    DeltaStream.WriteBuffer(head, sizeof head);
    // Make gets Progress itself, so this branch must not report the block again.
    blockDiff.Make(newBlock, oldBlock, Depth, Progress);
    blockDiff.WriteTo(DeltaStream);
  }
}

}  // namespace kuv
