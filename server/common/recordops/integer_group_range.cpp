#include "server/common/recordops/integer_group_range.h"

#include <algorithm>

namespace kuv {

namespace {
// A range of up to this many values is always cheap (256 KB of slots).
constexpr int64_t kSmallIntegerRange = 65536;

int64_t MostRangeValues(size_t records) { return std::max(kSmallIntegerRange, 2 * static_cast<int64_t>(records)); }
}  // namespace

bool TIntegerGroupRange::Widen(int32_t key, size_t records) {
  auto size = static_cast<int64_t>(slots_.size());
  int64_t low = std::min<int64_t>(low_, key);
  int64_t high = std::max<int64_t>(low_ + size - 1, key);
  if (high - low + 1 > MostRangeValues(records)) return false;
  // Twice as wide where that fits, on the side the key came.
  int64_t values = std::min(std::max(high - low + 1, 2 * size), MostRangeValues(records));
  if (key < low_) low = std::max<int64_t>(INT32_MIN, high - values + 1);
  else high = std::min<int64_t>(INT32_MAX, low + values - 1);
  TLargeVector<uint32_t> slots(static_cast<size_t>(high - low + 1));
  std::copy(slots_.begin(), slots_.end(), slots.begin() + (low_ - low));
  slots_.swap(slots);
  low_ = static_cast<int32_t>(low);
  return true;
}

}  // namespace kuv
