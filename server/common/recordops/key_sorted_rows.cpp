#include "server/common/recordops/key_sorted_rows.h"

#include <algorithm>
#include <utility>

namespace kuv {

int TKeySortedRows::BucketBits(size_t count, size_t stride) {
  return std::min(kBucketBits, static_cast<int>(std::bit_width(count * stride / kBucketBytes)));
}

int TKeySortedRows::BucketShift(size_t count, int width, size_t stride) {
  // Few codes, not many more than the records: a bucket per code puts each
  // row at its place at once (a counting sort), and no bucket is sorted.
  // Each row then goes anywhere among all of them: only while they span
  // little enough memory (past that, writing to a few buckets at a time
  // and sorting each in the cache costs less).
  if (width <= kBucketBits && (size_t{1} << width) <= kCodesPerRecord * count && count * stride <= kCountingBytes) {
    return 0;
  }
  // Below 64: a shift by 64 is undefined, and two buckets are as good as one.
  return std::clamp(width - BucketBits(count, stride), 0, 63);
}

TKeySortedRows::TKeySortedRows(std::span<const uint64_t> codes, int width, size_t rowBytes, uint64_t less)
    : count_(codes.size()),
      row_bytes_(rowBytes),
      less_(less),
      // Sized for records with a key: dropping it only makes them fewer bytes.
      bucket_shift_(BucketShift(codes.size(), width, Stride(KeptKeyBytes(width), rowBytes))),
      key_bytes_(KeyBytes(width, bucket_shift_)),
      key_shift_(key_bytes_ == 0 ? 0 : (static_cast<int>(8 * key_bytes_) - width) / 8 * 8),
      stride_(Stride(key_bytes_, rowBytes)),
      // Every code is below 2^width: at most 2^kBucketBits buckets.
      ends_(uint64_t{1} << (width - bucket_shift_)),
      records_(std::make_unique<TRadixBuffer>(std::max<size_t>(count_, 1) * stride_)) {
  // Each bucket's count, then in its place where its records start. The
  // layout in locals: the counts' stores could alias the members.
  uint64_t* const counts = ends_.data();
  const int shift = bucket_shift_;
  for (uint64_t code : codes) ++counts[Less(code, less) >> shift];
  uint64_t start = 0;
  for (uint64_t& end : ends_) start += std::exchange(end, start);
}

void TKeySortedRows::Sort() {
  if (bucket_shift_ == 0) return;  // one code per bucket: in key order already
  uint64_t start = 0;
  for (uint64_t end : ends_) {
    RadixSortRecords(records_->Bytes() + start * stride_, static_cast<int64_t>(end - start), static_cast<int32_t>(stride_),
                     static_cast<int32_t>(key_bytes_));
    start = end;
  }
}

}  // namespace kuv
