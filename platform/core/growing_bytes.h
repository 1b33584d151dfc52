#pragma once
// TGrowingBytes: one contiguous run of bytes that grows at its end, for the
// memory stream. Small runs live on the heap; from kMappedBytes on, the run
// is a large block (large_block_allocator.h) that grows by having its pages
// moved into a larger one instead of copied, so a growing stream of
// hundreds of megabytes never holds its bytes twice (a doubled and copied
// buffer holds the old run and the copy at once), and room not yet written
// is never resident (ordinary pages, not huge ones); memory given back by
// earlier operations is used again before fresh memory.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kuv {

class TGrowingBytes {
 public:
  static constexpr size_t kMappedBytes = size_t{1} << 20;

  TGrowingBytes() = default;
  ~TGrowingBytes() { Release(); }
  TGrowingBytes(const TGrowingBytes&) = delete;
  TGrowingBytes& operator=(const TGrowingBytes&) = delete;

  uint8_t* Data() { return data_; }
  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }

  // The new size; bytes past the old size read as zeros. Raises
  // std::bad_alloc when the memory is not there.
  void Resize(size_t size);
  // Appends count bytes.
  void Append(const uint8_t* bytes, size_t count) {
    if (count == 0) return;
    Reserve(size_ + count);
    std::memcpy(data_ + size_, bytes, count);
    size_ += count;
  }
  // Size 0; the room stays.
  void Clear() { size_ = 0; }
  // Room for at least size bytes, the bytes kept. A run whose final size is
  // known takes its room at once: asked for again at the same size, a block
  // given back comes back with its pages already touched, where a run grown
  // step by step touches fresh pages each time.
  // Inline: a memory stream's small writes mostly fit the room it has.
  void Reserve(size_t size) {
    if (size > capacity_) Grow(size, false);
  }
  // The same in huge pages whatever the size (the room of a block of its
  // own), for a run known to be written far into its room: each 2 MB comes
  // in with one fault instead of 512, and at most the last 2 MB written
  // stand partly unused.
  void ReserveHuge(size_t size);

 private:
  void Release();
  void Grow(size_t size, bool huge);

  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace kuv
