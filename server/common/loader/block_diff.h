#pragma once
// The delta of one new block against one old block: copies of at least 20
// bytes found through a hash of three bytes, every other byte a literal.
// The matcher is part of the delta format's contract: other programs compare
// its output byte for byte, so its rules (the hash, which old positions are
// entered, the candidate order, the 16-bit lengths) must not change.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/stream.h"
#include "server/common/loader/stream_diff.h"

namespace kuv {

class TBlockDiff {
 public:
  TBlockDiff();
  // Encodes newBlock against oldBlock, both of 4 to kDiffBlockSize bytes;
  // shorter blocks raise "Buffer size should be at least 4 bytes".
  void Make(std::span<const uint8_t> newBlock, std::span<const uint8_t> oldBlock, int32_t depth,
            const TDiffProgress& progress);
  // Writes the literal count, the record bytes, the literals and the records.
  void WriteTo(TStream& delta) const;

  std::span<const uint8_t> Literals() const { return {literals_.data(), literalCount_}; }
  std::span<const uint8_t> Records() const { return {records_.data(), recordBytes_}; }

 private:
  void EnterOldPositions(std::span<const uint8_t> oldBlock);
  void AddLiteral(uint8_t byte) { literals_[literalCount_++] = byte; }
  void AddRecord(uint32_t length, uint32_t source, uint32_t target);

  std::vector<uint32_t> heads_;  // newest old position (1-based) per hash, 0 for none
  std::vector<uint32_t> links_;  // per old position, the position entered before it with the same hash
  std::vector<uint8_t> literals_;
  std::vector<uint8_t> records_;
  size_t literalCount_ = 0;
  size_t recordBytes_ = 0;
};

}  // namespace kuv
