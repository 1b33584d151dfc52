#include "platform/core/large_block_allocator.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace kuv {

namespace {
constexpr size_t kHugePageBytes = size_t{2} << 20;

size_t RoundedUp(size_t bytes) { return (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes; }
}  // namespace

void* AllocateLargeBlock(size_t bytes) {
  size_t size = RoundedUp(bytes);
  // Mapped with room to move the start to a 2 MB boundary; the rest is given back.
  size_t mapped = size + kHugePageBytes;
  void* area = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) throw std::bad_alloc();
  auto start = reinterpret_cast<uintptr_t>(area);
  uintptr_t aligned = (start + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  if (aligned > start) munmap(area, aligned - start);
  size_t tail = start + mapped - (aligned + size);
  if (tail > 0) munmap(reinterpret_cast<void*>(aligned + size), tail);
  // Only advice: without huge pages the block works the same.
  madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void FreeLargeBlock(void* block, size_t bytes) { munmap(block, RoundedUp(bytes)); }

}  // namespace kuv
