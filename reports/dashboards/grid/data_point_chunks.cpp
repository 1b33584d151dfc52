/*
 * Hands chunks from one registry to the next through a single mutex-guarded list: Give moves them
 * in up to a bound, and Take moves the last one out or allocates when the list is empty. A chunk
 * has one owner at a time, so only the list itself needs the lock.
 */
#include "reports/dashboards/grid/data_point_chunks.h"

#include <mutex>

#include "reports/dashboards/grid/data_points.h"

namespace kuv {
namespace {

// Grids of several threads (reports rendered at once) share the store.
struct TKeptChunks {
  std::mutex Lock;
  std::vector<TDataPointChunks::Chunk> Chunks;
};

TKeptChunks& Kept() {
  static TKeptChunks kept;
  return kept;
}

}  // namespace

TDataPointChunks::Chunk TDataPointChunks::Take() {
  TKeptChunks& kept = Kept();
  {
    std::lock_guard<std::mutex> guard(kept.Lock);
    if (!kept.Chunks.empty()) {
      Chunk chunk = std::move(kept.Chunks.back());
      kept.Chunks.pop_back();
      return chunk;
    }
  }
  return std::make_unique<TDataPointItem[]>(kChunkItems);
}

void TDataPointChunks::Give(std::vector<Chunk>& chunks) {
  TKeptChunks& kept = Kept();
  std::vector<Chunk> freed;  // freed after the lock
  {
    std::lock_guard<std::mutex> guard(kept.Lock);
    // Reserved to the full bound once, so the push_back calls below do not reallocate the list.
    if (kept.Chunks.capacity() < kKeptChunks) kept.Chunks.reserve(kKeptChunks);
    for (Chunk& chunk : chunks) {
      if (kept.Chunks.size() < kKeptChunks) kept.Chunks.push_back(std::move(chunk));
      else freed.push_back(std::move(chunk));
    }
  }
  chunks.clear();
}

size_t TDataPointChunks::KeptCount() {
  TKeptChunks& kept = Kept();
  std::lock_guard<std::mutex> guard(kept.Lock);
  return kept.Chunks.size();
}

}  // namespace kuv
