/*
 * Rebuilds a new file block by block from an old file and a delta. For each block Run reads an old
 * length and a kind byte: kind 0 carries the new bytes themselves, or ends the run when their
 * length is zero, and kind 1 mixes literals with copies from the old block. The CRC of a block is
 * checked before its bytes are written. A short delta, a field out of range or a wrong CRC raises
 * "CRC Error", by which time earlier blocks may already be in the output.
 */
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/core/exception.h"
#include "server/common/hash/crc32.h"
#include "server/common/loader/diff_bytes.h"
#include "server/common/loader/stream_diff.h"
#include "server/common/streams/read_fully.h"

namespace kuv {

namespace {

// Rounded down to whole records, so that a piece never ends inside one: 10-byte records in a block
// of 64 would give 60.
constexpr int64_t kRecordBuffer = kDiffBlockSize / kDiffRecordSize * kDiffRecordSize;

[[noreturn]] void CRCError() { throw Exception("CRC Error"); }

void Require(bool condition) {
  if (!condition) CRCError();
}

uint32_t BlockCRC(const uint8_t* data, int64_t length) { return StreamCRC32(data, static_cast<size_t>(length)); }

// Reads the delta exactly as far as its records go (nothing past the end
// record), counting the bytes for the progress callback. A delta that ends
// early is a damaged one.
class TDeltaReader {
 public:
  TDeltaReader(TStream& delta, const TDiffProgress& progress) : delta_(delta), progress_(progress) {}

  void Take(uint8_t* buffer, int64_t count) {
    Require(ReadFully(delta_, buffer, count) == count);
    consumed_ += count;
  }
  // Bytes read ahead into a buffer and counted as they are used.
  void TakeAhead(uint8_t* buffer, int64_t count) { Require(ReadFully(delta_, buffer, count) == count); }
  void Used(int64_t count) { consumed_ += count; }

  uint32_t UInt32() {
    uint8_t bytes[4];
    Take(bytes, 4);
    return diff::GetUInt32(bytes);
  }
  int32_t Int32() { return static_cast<int32_t>(UInt32()); }
  uint8_t Byte() {
    uint8_t byte;
    Take(&byte, 1);
    return byte;
  }

  void Report() {
    // The callback gets the bytes consumed since the last report, not the total, and may be empty.
    if (progress_) progress_(consumed_ - reported_);
    reported_ = consumed_;
  }

 private:
  TStream& delta_;
  const TDiffProgress& progress_;
  int64_t consumed_ = 0;
  int64_t reported_ = 0;
};

// A buffer of at most one block that grows, keeping its bytes, to what the
// delta asks for: small files take small buffers. Sizes are checked first.
class TBlockBuffer {
 public:
  uint8_t* Room(int64_t size) {
    if (size > capacity_) {
      // Capacity at least doubles, up to one block: with room for 1000 bytes, a request for 1001
      // gives 2000 if a block is that large. Growing moves the bytes, so a pointer from an earlier
      // call no longer holds.
      int64_t grown = std::min<int64_t>(std::max(size, capacity_ * 2), kDiffBlockSize);
      auto bigger = std::make_unique_for_overwrite<uint8_t[]>(grown);
      if (capacity_ > 0) std::memcpy(bigger.get(), bytes_.get(), capacity_);
      bytes_ = std::move(bigger);
      capacity_ = grown;
    }
    return bytes_.get();
  }
  uint8_t* Bytes() const { return bytes_.get(); }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  int64_t capacity_ = 0;
};

class TDiffApplier {
 public:
  TDiffApplier(TStream& delta, TStream& old, TStream& out, const TDiffProgress& progress)
      : delta_(delta, progress), old_(old), out_(out) {}

  void Run() {
    for (;;) {
      int32_t oldLength = delta_.Int32();
      Require(oldLength >= 0 && oldLength <= kDiffBlockSize);
      // The old block is read before the kind is known, so a raw block also moves the old stream
      // on. Only a delta block needs this read to be complete.
      int64_t oldRead = ReadFully(old_, oldBlock_.Room(oldLength), oldLength);
      switch (delta_.Byte()) {
        case 0:
          if (!RawBlock()) return;
          break;
        case 1:
          Require(oldRead == oldLength);
          DeltaBlock(oldLength);
          break;
        default:
          CRCError();
      }
    }
  }

 private:
  // False at the end record.
  bool RawBlock() {
    int32_t length = delta_.Int32();
    if (length == 0) {
      delta_.Report();
      return false;
    }
    Require(length > 0 && length <= kDiffBlockSize);
    uint32_t crc = delta_.UInt32();
    uint8_t* block = newBlock_.Room(length);
    delta_.Take(block, length);
    delta_.Report();
    Require(BlockCRC(block, length) == crc);
    out_.WriteBuffer(block, length);
    return true;
  }

  void DeltaBlock(int32_t oldLength) {
    uint32_t newCRC = delta_.UInt32();
    uint32_t oldCRC = delta_.UInt32();
    // Copies make sense only against the old block the delta was made from, so it is checked
    // before anything is built.
    Require(BlockCRC(oldBlock_.Bytes(), oldLength) == oldCRC);
    int32_t literalCount = delta_.Int32();
    int32_t recordBytes = delta_.Int32();
    Require(literalCount >= 0 && literalCount <= kDiffBlockSize);
    Require(recordBytes >= 0 && recordBytes % kDiffRecordSize == 0);
    uint8_t* literals = literals_.Room(literalCount);
    delta_.Take(literals, literalCount);
    int64_t output = 0, literal = 0;
    // The records are read in pieces, so that their count costs no memory.
    for (int64_t left = recordBytes; left > 0;) {
      int64_t piece = std::min(left, kRecordBuffer);
      uint8_t* records = records_.Room(piece);
      delta_.TakeAhead(records, piece);
      left -= piece;
      for (const uint8_t* r = records; r < records + piece; r += kDiffRecordSize) {
        delta_.Used(kDiffRecordSize);
        delta_.Report();
        int64_t length = r[0] | r[1] << 8;
        // Positions are stored 1-based, and the 64-bit subtraction cannot overflow. A closing
        // record's source of 0 becomes -1, which is why source is checked only after the
        // zero-length test.
        int64_t source = diff::GetInt32(r + 2) - int64_t{1};
        int64_t target = diff::GetInt32(r + 6) - int64_t{1};
        // Literals fill the gap up to the target. With output at 0, a stored target of 6 takes
        // five literals, and a copy of 20 bytes then moves output to 25.
        Require(target >= output && target <= kDiffBlockSize && target - output <= literalCount - literal);
        if (target > output) std::memcpy(newBlock_.Room(target) + output, literals + literal, target - output);
        literal += target - output;
        output = target;
        Require(output + length <= kDiffBlockSize);
        if (length == 0) continue;
        Require(source >= 0 && source + length <= oldLength);
        std::memcpy(newBlock_.Room(output + length) + output, oldBlock_.Bytes() + source, length);
        output += length;
      }
    }
    Require(BlockCRC(newBlock_.Bytes(), output) == newCRC);
    out_.WriteBuffer(newBlock_.Bytes(), output);
  }

  TDeltaReader delta_;
  TStream& old_;
  TStream& out_;
  TBlockBuffer oldBlock_, newBlock_, literals_, records_;
};

}  // namespace

void ApplyStreamDiff(TStream& DeltaStream, TStream& OldStream, TStream& NewStream, const TDiffProgress& Progress) {
  // Reading starts at the delta's current position, so a caller whose delta has a header of its
  // own must read that first.
  TDiffApplier(DeltaStream, OldStream, NewStream, Progress).Run();
}

}  // namespace kuv
