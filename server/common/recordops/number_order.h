#pragma once
// Ordering records by one number: a stable radix sort over keys whose bits
// order as the numbers do, a null before every number. For the operations
// whose order is decided by one numeric key (grouping, merge join): it gives
// the order of a stable comparison sort (nulls first, then ascending, records
// of one key in their first order) in a few passes over the keys.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/core/large_block_allocator.h"

namespace kuv {

struct TNumberKey {
  uint64_t Bits;
  uint32_t Id;
};

// The key of a null.
inline constexpr uint64_t kNullNumberBits = 0;

// Bits that order as the numbers (-0 as 0), all above kNullNumberBits.
inline uint64_t NumberOrderBits(double value) {
  if (value == 0) value = 0;  // -0 compares equal to 0
  auto bits = std::bit_cast<uint64_t>(value);
  // Negative numbers order backwards by their bits: flip them all; positive
  // ones go above every negative one.
  bits = (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
  return bits == kNullNumberBits ? kNullNumberBits + 1 : bits;
}

// Sorts items by bitsOf(item) ascending (bits as NumberOrderBits gives
// them); items with the same bits keep their order. Besides the items, it
// takes one more array of them, once some digit differs.
template <class T, class TBitsOf>
void SortByNumberBits(TLargeVector<T>& items, TBitsOf bitsOf) {
  constexpr int kDigitBits = 8;
  constexpr size_t kBuckets = size_t{1} << kDigitBits;
  auto digit = [&](const T& item, size_t d) { return (bitsOf(item) >> (d * kDigitBits)) & (kBuckets - 1); };
  // Counts of every digit in one pass; a digit that all items share needs no pass.
  std::array<std::array<size_t, kBuckets>, 64 / kDigitBits> counts{};
  for (const T& item : items) {
    uint64_t bits = bitsOf(item);
    for (size_t d = 0; d < counts.size(); ++d) ++counts[d][(bits >> (d * kDigitBits)) & (kBuckets - 1)];
  }
  TLargeVector<T> other;
  for (size_t d = 0; d < counts.size(); ++d) {
    std::array<size_t, kBuckets>& count = counts[d];
    if (items.empty() || count[digit(items[0], d)] == items.size()) continue;
    if (other.empty()) other.resize(items.size());
    size_t start = 0;
    for (size_t& c : count) start += std::exchange(c, start);
    for (const T& item : items) other[count[digit(item, d)]++] = item;
    items.swap(other);
  }
}

// Sorts by Bits ascending; keys with the same Bits keep their order.
void SortNumberKeys(TLargeVector<TNumberKey>& keys);

}  // namespace kuv
