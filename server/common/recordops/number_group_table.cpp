/*
 * Manages the slot memory of the table and its growth. Slot counts must stay powers of two, since
 * mask_ is the count less one and wraps the probes.
 */
#include "server/common/recordops/number_group_table.h"

#include "platform/core/large_block_allocator.h"

namespace kuv {

void TNumberGroupTable::Allocate(size_t slots) {
  slots_ = static_cast<TSlot*>(AllocateZeroedBytes(slots * sizeof(TSlot)));
  mask_ = slots - 1;
}

void TNumberGroupTable::Release(TSlot* slots, size_t count) { FreeZeroedBytes(slots, count * sizeof(TSlot)); }

void TNumberGroupTable::Reserve(size_t groups) {
  size_t slots = mask_ + 1;
  while (Limit(slots) < groups) slots *= 2;
  if (slots > mask_ + 1) Resize(slots);
}

void TNumberGroupTable::Resize(size_t slots) {
  TSlot* old = slots_;
  size_t oldCount = mask_ + 1;
  Allocate(slots);
  for (size_t i = 0; i < oldCount; ++i) {
    if (old[i].GroupAfter == 0) continue;
    // Places depend on the mask, so each key is probed afresh; keys are distinct, so only an empty
    // slot is sought.
    size_t slot = MixedBits(old[i].Key) & mask_;
    while (slots_[slot].GroupAfter != 0) slot = (slot + 1) & mask_;
    slots_[slot] = old[i];
  }
  Release(old, oldCount);
}

}  // namespace kuv
