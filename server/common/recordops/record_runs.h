#pragma once
// TRecordRuns: the data bytes of the runs of records that a pass takes in
// ascending order. They come from the recordset's read window, where a large
// file is mapped and nothing is copied, until the mapped pages ahead answer
// slowly (slow_pages.h); the rest of the pass then reads the data into a
// buffer of its own.
#include <chrono>
#include <cstdint>
#include <vector>

#include "server/common/recordops/slow_pages.h"

namespace kuv {

class TkuvRecordset;

class TRecordRuns {
 public:
  explicit TRecordRuns(TkuvRecordset& recordset, std::chrono::nanoseconds slowPage = TSlowPages::kSlowPage);

  // The bytes [from, from + n) of the data (n at most the window's largest
  // span), valid until the next call; null when the data ends before them.
  // Fastest taken in ascending order.
  const uint8_t* At(int64_t from, int64_t n);
  // The bytes of one record anywhere in the data, from the window, as At.
  const uint8_t* FromWindow(int64_t from, int64_t n);

 private:
  const uint8_t* FromBuffer(int64_t from, int64_t n);

  TkuvRecordset& recordset_;
  TSlowPages slow_pages_;
  std::vector<uint8_t> buffer_;
  int64_t buffer_start_ = 0;
  int64_t buffer_length_ = 0;
};

}  // namespace kuv
