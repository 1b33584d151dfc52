#pragma once
// Streams for the indexes and sort keys that the operations build: memory
// for small contents, else a buffered temporary file whose buffer grows with
// the content.
#include <cstdint>
#include <memory>
#include <vector>

#include "server/common/recordops/slow_pages.h"
#include "server/common/recordset/read_window.h"
#include "server/common/streams/kuv_stream.h"

namespace kuv {

class TkuvRecordset;

// Contents up to this size stay in memory.
inline constexpr int64_t kInMemoryWorkBytes = 1048575;

// A memory stream when expected is at most kInMemoryWorkBytes, else a
// buffered temporary stream with a buffer of bufferHint / 100 bytes (at least 8192).
std::unique_ptr<TkuvStream> NewWorkStream(int64_t expected, int64_t bufferHint);

// A new index of at most expected bytes that replaces a recordset's index: a
// memory stream while that fits what a read window keeps, which then reads
// it where it lies (from a file the window would hold a copy of it, read
// back on every pass); past that, as NewWorkStream.
std::unique_ptr<TkuvStream> NewIndexStream(int64_t expected);

// Reads a recordset's index entries (8 bytes each) one after the other: where
// its index window holds them when the index lives in memory or the window
// maps its file already (a pass then copies none of them and makes no
// system call), else copied a block at a time, as they also are once the
// mapped pages answer slowly (slow_pages.h).
class TIndexEntryReader {
 public:
  static constexpr int64_t kEntryBytes = 8;
  explicit TIndexEntryReader(TkuvRecordset& recordset);
  // The 8 bytes of entry position; positions must not go backwards.
  const uint8_t* Entry(int64_t position) { return Entries(position, 1); }
  // The n entries from position on, one after the other (n at most
  // kBlockEntries); valid until a position past them is read or the
  // recordset's index changes.
  const uint8_t* Entries(int64_t position, int64_t n) {
    if (position < first_ || position + n > first_ + count_) Load(position, n);
    return block_ + (position - first_) * kEntryBytes;
  }
  static constexpr int64_t kBlockEntries = TReadWindow::kBlockBytes / kEntryBytes;

 private:
  // Takes the entries from position on; an index with fewer than wanted
  // entries from there raises "Stream read error".
  void Load(int64_t position, int64_t wanted);

  TStream& index_;
  TReadWindow& window_;
  const uint8_t* block_ = nullptr;
  // Entries not read in place, copied.
  std::vector<uint8_t> copied_;
  const bool in_memory_;
  TSlowPages slow_pages_;
  int64_t first_ = 0;
  int64_t count_ = 0;
};

}  // namespace kuv
