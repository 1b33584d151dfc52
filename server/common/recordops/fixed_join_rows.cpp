#include "server/common/recordops/fixed_join_rows.h"

#include <utility>

namespace kuv {

TFixedJoinRows::TFixedJoinRows(std::vector<int32_t> sizes)
    : sizes_(std::move(sizes)), null_bytes_(sizes_.size() <= 32 ? 4 : 8), row_bytes_(null_bytes_) {
  for (int32_t size : sizes_) {
    offsets_.push_back(row_bytes_);
    row_bytes_ += static_cast<size_t>(size);
  }
}

}  // namespace kuv
