#pragma once
// TIntegerGroupRange: the group of each integer key while the keys lie in a
// range not much wider than the records grouped. A key's group is found at
// its place in the range (no hashing, one slot of 4 bytes per value of the
// range), and reading the range in order gives the groups in the order of
// their keys, so they need no sorting. The range widens as keys outside it
// come, as long as it fits.
#include <cstddef>
#include <cstdint>

#include "platform/core/large_block_allocator.h"

namespace kuv {

class TIntegerGroupRange {
 public:
  // A range that holds key.
  explicit TIntegerGroupRange(int32_t key) : low_(key), slots_(1) {}

  bool Holds(int32_t key) const { return key >= low_ && Slot(key) < slots_.size(); }
  // Widens the range to hold key, to twice its size where that fits, so
  // that keys coming one by one do not copy it each time. A range of records
  // grouped fits when its slots take at most 8 bytes a record (or 256 KB);
  // false (and the range as it was) when one that holds key does not fit.
  bool Widen(int32_t key, size_t records);

  // The key's group; a new key gets newGroup. The range holds the key.
  uint32_t Find(int32_t key, uint32_t newGroup) {
    uint32_t& slot = slots_[Slot(key)];
    if (slot == 0) slot = newGroup + 1;
    return slot - 1;
  }
  void PrefetchSlot(int32_t key) const { __builtin_prefetch(&slots_[Slot(key)]); }
  // Calls visit(group, key) for the groups found, in ascending order of
  // their keys, and ahead(group) for a group visited a few calls later, so
  // that the caller can ask the memory for what it reads of it: the groups
  // are numbered in the order they were found, so theirs lie anywhere.
  template <class TVisit, class TAhead>
  void VisitInOrder(TVisit visit, TAhead ahead) const {
    constexpr size_t kAhead = 16;
    size_t slots = slots_.size();
    for (size_t slot = 0; slot < slots; ++slot) {
      if (slot + kAhead < slots && slots_[slot + kAhead] != 0) ahead(slots_[slot + kAhead] - 1);
      if (slots_[slot] != 0) visit(slots_[slot] - 1, static_cast<int32_t>(low_ + static_cast<int64_t>(slot)));
    }
  }

 private:
  size_t Slot(int32_t key) const { return static_cast<size_t>(int64_t{key} - low_); }

  int32_t low_;
  // Per value of the range: its group + 1, 0 while none.
  TLargeVector<uint32_t> slots_;
};

}  // namespace kuv
