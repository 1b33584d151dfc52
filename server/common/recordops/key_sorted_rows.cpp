#include "server/common/recordops/key_sorted_rows.h"

#include <algorithm>

namespace kuv {

TKeySortedRows::TKeySortedRows(size_t count, size_t rowBytes)
    : row_bytes_(rowBytes),
      stride_(Stride(kKeyBytes, rowBytes)),
      records_(std::make_unique<TRadixBuffer>(std::max<size_t>(count, 1) * stride_)) {}

}  // namespace kuv
