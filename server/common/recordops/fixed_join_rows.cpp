/*
 * Places the kept columns one after another behind the null bits, so that a row's length and
 * offsets are settled before any row is written.
 */
#include "server/common/recordops/fixed_join_rows.h"

#include <numeric>
#include <utility>

namespace kuv {

TFixedJoinRows::TFixedJoinRows(std::vector<int32_t> sizes, uint64_t kept)
    : sizes_(std::move(sizes)), offsets_(sizes_.size()), null_bytes_((sizes_.size() + 7) / 8), row_bytes_(null_bytes_) {
  for (size_t i = 0; i < sizes_.size(); ++i) {
    if (((kept >> i) & 1) == 0) continue;
    kept_.push_back(i);
    // Sizes 4, 8, 4 with kept 0b101 give offsets 1 and 5 and a row of 9 bytes.
    offsets_[i] = row_bytes_;
    row_bytes_ += static_cast<size_t>(sizes_[i]);
  }
}

size_t TFixedJoinRows::ValueBytes() const {
  return static_cast<size_t>(std::accumulate(sizes_.begin(), sizes_.end(), int64_t{0}));
}

}  // namespace kuv
