#include "server/common/loader/block_diff.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/core/exception.h"
#include "server/common/loader/diff_bytes.h"

namespace kuv {

namespace {

constexpr size_t kHeads = 131072;
constexpr uint32_t kShortestCopy = 20;
constexpr int kStepsPerProgress = 16;

// 17 bits of three bytes.
inline uint32_t Hash3(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) << 9 ^ static_cast<uint32_t>(at[1]) << 5 ^ at[2];
}

// The number of equal leading bytes of a and b, at most limit; eight at a
// time, the first differing byte being the lowest set byte of the xor.
static_assert(std::endian::native == std::endian::little);
size_t EqualPrefix(const uint8_t* a, const uint8_t* b, size_t limit) {
  size_t n = 0;
  for (; n + 8 <= limit; n += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) return n + static_cast<size_t>(std::countr_zero(x ^ y)) / 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

}  // namespace

TBlockDiff::TBlockDiff() : heads_(kHeads) {}

// Runs of equal bytes enter only their first position, which keeps chains short.
void TBlockDiff::EnterOldPositions(std::span<const uint8_t> oldBlock) {
  std::fill(heads_.begin(), heads_.end(), 0u);
  links_.assign(oldBlock.size() + 1, 0u);
  const uint32_t last = static_cast<uint32_t>(oldBlock.size()) - 4;
  uint32_t previous = 0;
  for (uint32_t p = 1; p <= last; ++p) {
    uint32_t hash = Hash3(&oldBlock[p - 1]);
    if (p > 1 && hash == previous) continue;
    previous = hash;
    links_[p] = heads_[hash];
    heads_[hash] = p;
  }
}

void TBlockDiff::AddRecord(uint32_t length, uint32_t source, uint32_t target) {
  uint8_t* at = &records_[recordBytes_];
  at[0] = static_cast<uint8_t>(length);
  at[1] = static_cast<uint8_t>(length >> 8);
  diff::PutUInt32(at + 2, source);
  diff::PutUInt32(at + 6, target);
  recordBytes_ += kDiffRecordSize;
}

void TBlockDiff::Make(std::span<const uint8_t> newBlock, std::span<const uint8_t> oldBlock, int32_t depth,
                      const TDiffProgress& progress) {
  if (newBlock.size() < 4 || oldBlock.size() < 4) throw Exception("Buffer size should be at least 4 bytes");
  EnterOldPositions(oldBlock);
  const uint32_t n = static_cast<uint32_t>(newBlock.size());
  const uint32_t o = static_cast<uint32_t>(oldBlock.size());
  literals_.resize(n);
  // Every copy covers at least kShortestCopy new bytes; one more record ends the block.
  records_.resize((n / kShortestCopy + 1) * kDiffRecordSize);
  literalCount_ = recordBytes_ = 0;

  uint32_t q = 1, reportedQ = 1;
  for (int steps = 1; q <= n; ++steps) {
    if (q > n - 3) {
      AddLiteral(newBlock[q - 1]);
      ++q;
    } else {
      uint32_t bestLength = kShortestCopy - 1, bestSource = 0;
      int32_t tries = depth;
      for (uint32_t c = heads_[Hash3(&newBlock[q - 1])]; c != 0 && tries > 0; c = links_[c], --tries) {
        // The comparison stops one byte short of the nearer end, and the
        // record's 16 bits keep the length modulo 65536.
        size_t limit = std::min(n - q, o - c);
        uint32_t equal = static_cast<uint32_t>(EqualPrefix(&newBlock[q - 1], &oldBlock[c - 1], limit - 1)) & 0xFFFF;
        if (equal > bestLength) {
          bestLength = equal;
          bestSource = c;
        }
      }
      if (bestSource == 0) {
        AddLiteral(newBlock[q - 1]);
        ++q;
      } else {
        AddRecord(bestLength, bestSource, q);
        q += bestLength;
      }
    }
    if (steps % kStepsPerProgress == 0 && progress) {
      progress(q - reportedQ);
      reportedQ = q;
    }
  }
  AddRecord(0, 0, n + 1);
  if (progress && q != reportedQ) progress(q - reportedQ);
}

void TBlockDiff::WriteTo(TStream& delta) const {
  uint8_t counts[8];
  diff::PutUInt32(counts, static_cast<uint32_t>(literalCount_));
  diff::PutUInt32(counts + 4, static_cast<uint32_t>(recordBytes_));
  delta.WriteBuffer(counts, sizeof counts);
  delta.WriteBuffer(literals_.data(), static_cast<int64_t>(literalCount_));
  delta.WriteBuffer(records_.data(), static_cast<int64_t>(recordBytes_));
}

}  // namespace kuv
