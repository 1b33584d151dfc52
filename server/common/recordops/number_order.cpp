/*
 * Sorts number keys by handing their Bits to SortByNumberBits.
 */
#include "server/common/recordops/number_order.h"

namespace kuv {

void SortNumberKeys(TLargeVector<TNumberKey>& keys) {
  SortByNumberBits(keys, [](const TNumberKey& key) { return key.Bits; });
}

}  // namespace kuv
