#include "server/common/recordops/number_order.h"

#include <array>
#include <bit>
#include <cstddef>
#include <utility>

namespace kuv {

uint64_t NumberOrderBits(double value) {
  if (value == 0) value = 0;  // -0 compares equal to 0
  auto bits = std::bit_cast<uint64_t>(value);
  // Negative numbers order backwards by their bits: flip them all; positive
  // ones go above every negative one.
  bits = (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
  return bits == kNullNumberBits ? kNullNumberBits + 1 : bits;
}

void SortNumberKeys(TLargeVector<TNumberKey>& keys) {
  constexpr int kDigitBits = 8;
  constexpr size_t kBuckets = size_t{1} << kDigitBits;
  TLargeVector<TNumberKey> other(keys.size());
  // Counts of every digit in one pass; a digit that all keys share needs no pass.
  std::array<std::array<size_t, kBuckets>, 64 / kDigitBits> counts{};
  for (const TNumberKey& key : keys) {
    for (size_t d = 0; d < counts.size(); ++d) ++counts[d][(key.Bits >> (d * kDigitBits)) & (kBuckets - 1)];
  }
  for (size_t d = 0; d < counts.size(); ++d) {
    std::array<size_t, kBuckets>& count = counts[d];
    if (count[(keys.empty() ? 0 : keys[0].Bits >> (d * kDigitBits)) & (kBuckets - 1)] == keys.size()) continue;
    size_t start = 0;
    for (size_t& c : count) start += std::exchange(c, start);
    for (const TNumberKey& key : keys) other[count[(key.Bits >> (d * kDigitBits)) & (kBuckets - 1)]++] = key;
    keys.swap(other);
  }
}

}  // namespace kuv
