#pragma once
// TLargeBlockAllocator: an allocator for the large working arrays of bulk
// operations (sort keys, rows gathered for a join, group states). Blocks of
// kLargeBlockBytes and more are mapped on their own, aligned to 2 MB and
// marked for huge pages (unless asked otherwise), so that filling a block of hundreds of megabytes
// takes a page fault per 2 MB instead of one per 4 KB (faults dominate the
// cost of fresh memory on virtual machines). Blocks given back are kept
// mapped, up to kRetainedBlockBytes in all, and handed out again: on a
// virtual machine the first touch of a fresh page costs far more than
// clearing a page already touched, and an operation run again asks for the
// same sizes. A request that no kept block serves takes the pages of kept
// blocks smaller than it, moved into its start, so that memory given back
// does not lie idle beside fresh memory. Smaller blocks come from the
// ordinary heap.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace kuv {

inline constexpr size_t kLargeBlockBytes = size_t{1} << 20;

// The most memory the given-back blocks keep mapped for reuse.
inline constexpr size_t kRetainedBlockBytes = size_t{256} << 20;

// The pages a block asks for. Huge pages take one fault per 2 MB but are
// resident whole from their first byte written: a run that grows by appends
// (a stream of 1.1 MB would hold 2 MB) asks for ordinary pages, resident only
// as far as it is written.
enum class TBlockPages { Huge, Ordinary };

// A block of at least bytes, zero-filled when zeroed; raises std::bad_alloc.
void* AllocateLargeBlock(size_t bytes, bool zeroed = true, TBlockPages pages = TBlockPages::Huge);
// A block of at least newBytes whose first bytes are those of the block
// (of bytes, as asked for), which is gone: its pages are moved, not copied,
// so its memory is never held twice. Raises std::bad_alloc.
void* GrowLargeBlock(void* block, size_t bytes, size_t newBytes, TBlockPages pages = TBlockPages::Huge);
// bytes as the block was asked for.
void FreeLargeBlock(void* block, size_t bytes);
// Returns the block's first bytes, which its owner uses no more, to the
// system as far as they fill whole huge pages: answers how many. The rest is
// a block of its own from there on, of as many bytes fewer. They are not
// kept for reuse: a block freed piece by piece as it is read would crowd
// the blocks kept whole out of the memory kept.
size_t UnmapLargeBlockStart(void* block, size_t bytes);
// The same for a block written only from writtenFrom to writtenTo (nothing
// when writtenTo <= writtenFrom): its pages outside them, never touched, are
// unmapped at once instead of counting against the memory kept for reuse
// while they hold nothing (a range of group states is touched only where
// its keys lie, amid room left to widen).
void FreeLargeBlock(void* block, size_t bytes, size_t writtenFrom, size_t writtenTo);

// Unmaps every block kept for reuse: a process gone idle gives their
// memory back; its next operation maps fresh pages.
void ReleaseRetainedBlocks();

// Zero-filled memory of any size: from the heap below kLargeBlockBytes, else
// a large block, whose fresh pages are touched only where they are written.
// Raises std::bad_alloc.
void* AllocateZeroedBytes(size_t bytes);
void FreeZeroedBytes(void* block, size_t bytes);
// The same for bytes written only from writtenFrom to writtenTo.
void FreeZeroedBytes(void* block, size_t bytes, size_t writtenFrom, size_t writtenTo);

template <class T>
class TLargeBlockAllocator {
 public:
  using value_type = T;
  TLargeBlockAllocator() = default;
  template <class U>
  TLargeBlockAllocator(const TLargeBlockAllocator<U>&) {}

  T* allocate(size_t n) {
    if (n * sizeof(T) < kLargeBlockBytes) return std::allocator<T>().allocate(n);
    // The container constructs (and so fills) what it uses.
    return static_cast<T*>(AllocateLargeBlock(n * sizeof(T), false));
  }
  void deallocate(T* block, size_t n) {
    if (n * sizeof(T) < kLargeBlockBytes) std::allocator<T>().deallocate(block, n);
    else FreeLargeBlock(block, n * sizeof(T));
  }
  template <class U>
  bool operator==(const TLargeBlockAllocator<U>&) const {
    return true;
  }
};

// The most a reservation for an estimated size takes: an estimate from the
// largest possible values must not ask for more than the machine has.
inline constexpr size_t kMaxReservedBytes = size_t{256} << 20;

// Room for count elements, or for as many as kMaxReservedBytes holds.
template <class Container>
void ReserveAtMost(Container& container, size_t count) {
  container.reserve(std::min(count, kMaxReservedBytes / sizeof(typename Container::value_type)));
}

template <class T>
using TLargeVector = std::vector<T, TLargeBlockAllocator<T>>;
using TLargeString = std::basic_string<char, std::char_traits<char>, TLargeBlockAllocator<char>>;

}  // namespace kuv
