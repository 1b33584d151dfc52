#pragma once
// Ordering records by one number: a stable radix sort over keys whose bits
// order as the numbers do, a null before every number. For the operations
// whose order is decided by one numeric key (grouping, merge join): it gives
// the order of a stable comparison sort (nulls first, then ascending, records
// of one key in their first order) in a few passes over the keys.
#include <cstdint>

#include "platform/core/large_block_allocator.h"

namespace kuv {

struct TNumberKey {
  uint64_t Bits;
  uint32_t Id;
};

// The key of a null.
inline constexpr uint64_t kNullNumberBits = 0;

// Bits that order as the numbers (-0 as 0), all above kNullNumberBits.
uint64_t NumberOrderBits(double value);

// Sorts by Bits ascending; keys with the same Bits keep their order.
void SortNumberKeys(TLargeVector<TNumberKey>& keys);

}  // namespace kuv
