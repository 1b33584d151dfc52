#include "server/common/recordset/block_arena.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace kuv {

TBlockArena::TBlockArena(int64_t blockBytes) : block_bytes_(blockBytes) {}

uint8_t* TBlockArena::Allocate() {
  if (free_.empty()) AddSlab();
  uint8_t* block = free_.back();
  free_.pop_back();
  return block;
}

void TBlockArena::AddSlab() {
  // Twice the slab is mapped so that an aligned slab lies inside; the rest
  // goes back at once.
  size_t mapped = 2 * kSlabBytes;
  void* at = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (at == MAP_FAILED) throw std::bad_alloc();
  auto start = reinterpret_cast<uintptr_t>(at);
  uintptr_t slab = (start + kSlabBytes - 1) & ~static_cast<uintptr_t>(kSlabBytes - 1);
  if (slab > start) munmap(at, slab - start);
  uintptr_t end = start + mapped;
  if (end > slab + kSlabBytes) munmap(reinterpret_cast<void*>(slab + kSlabBytes), end - slab - kSlabBytes);
  auto* base = reinterpret_cast<uint8_t*>(slab);
  // Advice only: without huge pages the slab still serves.
  madvise(base, kSlabBytes, MADV_HUGEPAGE);
  slabs_.push_back(base);
  // Given out from the lowest address up.
  for (int64_t offset = kSlabBytes - block_bytes_; offset >= 0; offset -= block_bytes_) free_.push_back(base + offset);
}

void TBlockArena::Clear() {
  for (uint8_t* slab : slabs_) munmap(slab, kSlabBytes);
  slabs_.clear();
  free_.clear();
}

}  // namespace kuv
