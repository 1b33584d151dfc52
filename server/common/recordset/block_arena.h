#pragma once
// TBlockArena: memory for the blocks of a large read window, taken in slabs
// of 2 MB aligned on 2 MB and advised as huge pages. Records read in a
// scattered order (after a sort, over hundreds of megabytes) then need one
// TLB entry per 2 MB instead of one per 4 KB page. Blocks freed are given out
// again; the slabs stay until Clear or the arena goes.
#include <cstdint>
#include <vector>

namespace kuv {

class TBlockArena {
 public:
  static constexpr int64_t kSlabBytes = 2 << 20;

  // Blocks of blockBytes, a divisor of kSlabBytes.
  explicit TBlockArena(int64_t blockBytes);
  ~TBlockArena() { Clear(); }
  TBlockArena(const TBlockArena&) = delete;
  TBlockArena& operator=(const TBlockArena&) = delete;

  // blockBytes of memory, not zeroed; raises std::bad_alloc when the system
  // gives no slab.
  uint8_t* Allocate();
  // A block from Allocate, for reuse.
  void Free(uint8_t* block) { free_.push_back(block); }
  // Returns every slab to the system: every block given out is gone.
  void Clear();

  int64_t SlabCount() const { return static_cast<int64_t>(slabs_.size()); }

 private:
  void AddSlab();

  const int64_t block_bytes_;
  std::vector<uint8_t*> slabs_;
  std::vector<uint8_t*> free_;
};

}  // namespace kuv
