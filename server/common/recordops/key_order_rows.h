#pragma once
// TKeyOrderRows: rows written in one order (records as they are read) and
// read in another (their places in key order). The places are cut into
// parts of a few thousand consecutive ones, each with a stretch of its own
// in one block: a row goes to the end of its part's stretch, behind a small
// header, so that writing feeds a few hundred sequential streams instead of
// going to places anywhere in memory, and reading in key order stays inside
// one stretch, small enough for a cache, at a time: once every row is in,
// each stretch is put in key order where it lies.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/large_block_allocator.h"
#include "server/common/recordops/radix_sort.h"

namespace kuv {

class TKeyOrderRows {
 public:
  // Room for count rows, the row of place p taking lengthOf(p) bytes.
  template <class LengthOf>
  void Plan(size_t count, LengthOf lengthOf) {
    PlanParts(count);
    size_t bytes = 0;
    for (size_t part = 0; part < part_ends_.size(); ++part) {
      part_starts_[part] = part_ends_[part] = bytes;
      size_t last = std::min(count, (part + 1) << shift_);
      for (size_t place = part << shift_; place < last; ++place) bytes += kHeaderBytes + lengthOf(place);
    }
    // Not zeroed: every byte is written by Append before it is read.
    rows_ = std::make_unique<TRadixBuffer>(bytes);
  }
  // Writes the row of place through write(at), which puts the row's bytes
  // from at on and answers where they end. A row takes the bytes planned
  // for it: no more.
  template <class Write>
  void Append(uint32_t place, Write write) {
    size_t& end = part_ends_[place >> shift_];
    char* header = Data() + end;
    char* row = header + kHeaderBytes;
    auto length = static_cast<uint32_t>(write(row) - row);
    std::memcpy(header, &place, sizeof place);
    std::memcpy(header + sizeof place, &length, sizeof length);
    end += kHeaderBytes + length;
  }
  // After every row is appended: puts the rows in key order, each part's
  // inside its stretch (their headers dropped), and finds where each starts.
  void Index();
  // The row of place, after Index.
  const char* Row(size_t place) const { return Data() + starts_[place]; }

 private:
  // A row's place and length, each a uint32.
  static constexpr size_t kHeaderBytes = 8;
  void PlanParts(size_t count);
  char* Data() const { return reinterpret_cast<char*>(rows_->Bytes()); }

  size_t shift_ = 0;  // a part holds 1 << shift_ places
  std::unique_ptr<TRadixBuffer> rows_;
  // Per part, where its stretch begins and where its next row goes.
  std::vector<size_t> part_starts_;
  std::vector<size_t> part_ends_;
  TLargeVector<size_t> starts_;
};

}  // namespace kuv
