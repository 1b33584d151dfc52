#pragma once
// A stable radix sort of fixed-size records in memory by their first bytes
// compared as unsigned bytes (memcmp), for keys in byte order
// (byte_order_key.h). The cost per record does not grow with the count as a
// comparison sort's does: one pass by the leading byte that varies splits
// the records into ranges that fit the cache, and each range is then sorted
// by its remaining bytes from the last one, skipping bytes that every
// record of the range shares. Scratch memory: as much as the records.
#include <cstddef>
#include <cstdint>

#include "platform/core/large_block_allocator.h"

namespace kuv {

// Records up to this size (a multiple of 8) move as whole words.
inline constexpr int32_t kRadixRecordMaxBytes = 64;

// Memory for records, not zeroed, 8-aligned: large buffers come from
// TLargeBlockAllocator, whose huge pages and reuse spare most of the page
// faults of fresh memory.
class TRadixBuffer {
 public:
  explicit TRadixBuffer(size_t bytes) : words_((bytes + 7) / 8), data_(TLargeBlockAllocator<uint64_t>().allocate(words_)) {}
  ~TRadixBuffer() {
    if (given_ == 0) TLargeBlockAllocator<uint64_t>().deallocate(data_, words_);
    else if (given_ < words_ * sizeof(uint64_t)) FreeLargeBlock(Bytes() + given_, words_ * sizeof(uint64_t) - given_);
  }
  TRadixBuffer(const TRadixBuffer&) = delete;
  TRadixBuffer& operator=(const TRadixBuffer&) = delete;
  uint8_t* Bytes() const { return reinterpret_cast<uint8_t*>(data_); }
  // Gives the buffer's first bytes, read no more, back to the system in
  // pieces of at least kGivenBytes, where the buffer is over half the
  // memory kept for reuse: such a buffer, kept whole at its end, would
  // crowd out the other blocks of the operation run again, so it frees its
  // memory as it goes, while what is written meanwhile grows. A smaller one
  // stays whole, to be used again.
  void GiveBackBefore(size_t bytes) {
    if (words_ * sizeof(uint64_t) <= kRetainedBlockBytes / 2 || bytes < given_ + kGivenBytes) return;
    given_ += UnmapLargeBlockStart(Bytes() + given_, bytes - given_);
  }

 private:
  // Few pieces: each is a call to the system.
  static constexpr size_t kGivenBytes = size_t{16} << 20;
  size_t words_;
  uint64_t* data_;
  // The first bytes given back; the rest is freed as a block of its own.
  size_t given_ = 0;
};

// Sorts count records of recordSize bytes (a multiple of 8, at most
// kRadixRecordMaxBytes) at records by their first keyBytes bytes; records
// with equal keys keep their order.
void RadixSortRecords(uint8_t* records, int64_t count, int32_t recordSize, int32_t keyBytes);

}  // namespace kuv
