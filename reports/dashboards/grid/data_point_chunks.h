#pragma once
// The chunks of chart points that freed registries leave behind, kept in one
// bounded process-wide store for the next registry. A grid drawn anew (a
// dashboard reloaded, a new window) registers its points into memory already
// touched: on a fresh heap every page of a 100,000-point registry faults in
// first, and that costs more than registering the points. The store keeps at
// most kKeptChunks chunks with their points' lists and texts at the capacity
// they reached; a registry asking for more allocates the rest.
#include <cstddef>
#include <memory>
#include <vector>

namespace kuv {

struct TDataPointItem;

class TDataPointChunks {
 public:
  using Chunk = std::unique_ptr<TDataPointItem[]>;
  static constexpr size_t kChunkItems = 1024;
  // 131,072 points: past the 100,000 a large chart draws.
  static constexpr size_t kKeptChunks = 128;

  // A kept chunk (its points hold what they held), or a new one.
  static Chunk Take();
  // Keeps chunks up to the bound and frees the rest; leaves chunks empty.
  static void Give(std::vector<Chunk>& chunks);
  static size_t KeptCount();
};

}  // namespace kuv
