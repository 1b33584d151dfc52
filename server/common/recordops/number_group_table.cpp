#include "server/common/recordops/number_group_table.h"

namespace kuv {

void TNumberGroupTable::Grow() {
  TLargeVector<TSlot> old(slots_.size() * 2, TSlot{0, 0, false});
  old.swap(slots_);
  size_t mask = slots_.size() - 1;
  for (const TSlot& entry : old) {
    if (!entry.Taken) continue;
    size_t slot = MixedBits(entry.Key) & mask;
    while (slots_[slot].Taken) slot = (slot + 1) & mask;
    slots_[slot] = entry;
  }
}

}  // namespace kuv
