#include "platform/core/large_block_allocator.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace kuv {

namespace {
constexpr size_t kHugePageBytes = size_t{2} << 20;

size_t RoundedDown(size_t bytes) { return bytes / kHugePageBytes * kHugePageBytes; }
size_t RoundedUp(size_t bytes) { return RoundedDown(bytes + kHugePageBytes - 1); }

struct TBlock {
  void* Start;
  size_t Size;
};

// The blocks given back and kept mapped, oldest first.
class TRetainedBlocks {
 public:
  // The smallest kept block of at least size bytes, cut to size; null when
  // none. The rest of it stays kept: a small request must not throw away the
  // touched pages that the next large one would have used again.
  void* Take(size_t size) {
    std::lock_guard lock(mutex_);
    auto best = blocks_.end();
    for (auto it = blocks_.begin(); it != blocks_.end(); ++it) {
      if (it->Size >= size && (best == blocks_.end() || it->Size < best->Size)) best = it;
    }
    if (best == blocks_.end()) return nullptr;
    void* start = best->Start;
    bytes_ -= size;
    if (best->Size == size) blocks_.erase(best);
    else *best = {static_cast<char*>(start) + size, best->Size - size};
    return start;
  }
  // Kept blocks, oldest first, that fit together in size bytes: they leave
  // the kept ones.
  std::vector<TBlock> TakeFitting(size_t size) {
    std::vector<TBlock> taken;
    std::lock_guard lock(mutex_);
    for (auto it = blocks_.begin(); it != blocks_.end();) {
      if (it->Size > size) {
        ++it;
        continue;
      }
      size -= it->Size;
      bytes_ -= it->Size;
      taken.push_back(*it);
      it = blocks_.erase(it);
    }
    return taken;
  }
  // Keeps the block, giving back the oldest ones it leaves no room for;
  // false (the block is not kept) when it is larger than all the room.
  bool Keep(void* start, size_t size) {
    if (size > kRetainedBlockBytes) return false;
    std::vector<TBlock> dropped;
    {
      std::lock_guard lock(mutex_);
      while (bytes_ + size > kRetainedBlockBytes) {
        dropped.push_back(blocks_.front());
        bytes_ -= blocks_.front().Size;
        blocks_.erase(blocks_.begin());
      }
      blocks_.push_back({start, size});
      bytes_ += size;
    }
    for (const TBlock& block : dropped) munmap(block.Start, block.Size);
    return true;
  }

 private:
  std::mutex mutex_;
  std::vector<TBlock> blocks_;
  size_t bytes_ = 0;
};

// The store, once a block was first kept: an idle trim asks every library's
// copy to give back its blocks, and one that never kept a block must not
// make a store for it (a library unloaded later leaves it behind, unfreed).
std::atomic<TRetainedBlocks*> gRetained{nullptr};

TRetainedBlocks& Retained() {
  // Outlives every static that frees a block.
  static TRetainedBlocks* retained = gRetained = new TRetainedBlocks;
  return *retained;
}

// Huge pages for a block, or none even where the system gives them to
// every mapping. Only advice: the block works the same either way.
void AdvisePages(void* block, size_t size, TBlockPages pages) {
  madvise(block, size, pages == TBlockPages::Huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
}

void* MapBlock(size_t size) {
  // Mapped with room to move the start to a 2 MB boundary; the rest is given back.
  size_t mapped = size + kHugePageBytes;
  void* area = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) throw std::bad_alloc();
  auto start = reinterpret_cast<uintptr_t>(area);
  uintptr_t aligned = RoundedUp(start);
  if (aligned > start) munmap(area, aligned - start);
  size_t tail = start + mapped - (aligned + size);
  if (tail > 0) munmap(reinterpret_cast<void*>(aligned + size), tail);
  return reinterpret_cast<void*>(aligned);
}

// Moves the pages of the block (a mapping of whole huge pages) to to; false
// when the block is not one mapping (it was put together from others).
bool MovePages(void* block, size_t size, void* to) {
  return mremap(block, size, size, MREMAP_MAYMOVE | MREMAP_FIXED, to) != MAP_FAILED;
}

// Kept blocks too small for a request lend it their pages, moved (not
// copied) into it from at on: memory given back is used again instead of
// lying idle beside fresh memory (an operation's arrays come in other sizes
// than those it gave back). With zeroed, what they lend within the block's
// first bytes is cleared.
void LendKeptPages(uint8_t* block, size_t at, size_t size, size_t bytes, bool zeroed) {
  for (const TBlock& lent : Retained().TakeFitting(size - at)) {
    if (!MovePages(lent.Start, lent.Size, block + at)) {
      munmap(lent.Start, lent.Size);
      continue;
    }
    if (zeroed) std::memset(block + at, 0, std::min(lent.Size, bytes - std::min(bytes, at)));
    at += lent.Size;
  }
}
}  // namespace

void* AllocateLargeBlock(size_t bytes, bool zeroed, TBlockPages pages) {
  size_t size = RoundedUp(bytes);
  void* kept = Retained().Take(size);
  if (kept) {
    // Pages already there stay as they are; the advice is for the rest.
    AdvisePages(kept, size, pages);
    if (zeroed) std::memset(kept, 0, bytes);
    return kept;
  }
  // A fresh mapping reads as zeros already.
  auto* block = static_cast<uint8_t*>(MapBlock(size));
  LendKeptPages(block, 0, size, bytes, zeroed);
  // After the lending: pages moved in bring their old mapping's advice.
  AdvisePages(block, size, pages);
  return block;
}

void* GrowLargeBlock(void* block, size_t bytes, size_t newBytes, TBlockPages pages) {
  size_t size = RoundedUp(bytes);
  size_t newSize = RoundedUp(newBytes);
  if (newSize <= size) return block;
  auto* grown = static_cast<uint8_t*>(MapBlock(newSize));
  if (!MovePages(block, size, grown)) {
    std::memcpy(grown, block, bytes);
    FreeLargeBlock(block, bytes);
  }
  LendKeptPages(grown, size, newSize, 0, false);
  AdvisePages(grown, newSize, pages);
  return grown;
}

void FreeLargeBlock(void* block, size_t bytes) {
  size_t size = RoundedUp(bytes);
  if (!Retained().Keep(block, size)) munmap(block, size);
}

size_t UnmapLargeBlockStart(void* block, size_t bytes) {
  // Every large block starts on a 2 MB boundary.
  size_t start = RoundedDown(bytes);
  if (start > 0) munmap(block, start);
  return start;
}

void FreeLargeBlock(void* block, size_t bytes, size_t writtenFrom, size_t writtenTo) {
  // Every large block starts on a 2 MB boundary, so its written part, widened
  // to whole huge pages, is one too.
  size_t size = RoundedUp(bytes);
  size_t from = std::min(RoundedDown(writtenFrom), size);
  size_t to = std::clamp(RoundedUp(writtenTo), from, size);
  auto* start = static_cast<uint8_t*>(block);
  if (from == to) {
    munmap(start, size);
    return;
  }
  if (from > 0) munmap(start, from);
  if (to < size) munmap(start + to, size - to);
  FreeLargeBlock(start + from, to - from);
}

void ReleaseRetainedBlocks() {
  TRetainedBlocks* retained = gRetained.load();
  if (!retained) return;
  for (const TBlock& block : retained->TakeFitting(SIZE_MAX)) munmap(block.Start, block.Size);
}

void* AllocateZeroedBytes(size_t bytes) {
  if (bytes >= kLargeBlockBytes) return AllocateLargeBlock(bytes);
  void* block = std::calloc(bytes, 1);
  if (!block) throw std::bad_alloc();
  return block;
}

void FreeZeroedBytes(void* block, size_t bytes) {
  if (bytes >= kLargeBlockBytes) FreeLargeBlock(block, bytes);
  else std::free(block);
}

void FreeZeroedBytes(void* block, size_t bytes, size_t writtenFrom, size_t writtenTo) {
  if (bytes >= kLargeBlockBytes) FreeLargeBlock(block, bytes, writtenFrom, writtenTo);
  else std::free(block);
}

}  // namespace kuv
