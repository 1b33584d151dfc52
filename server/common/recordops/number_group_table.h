#pragma once
// TNumberGroupTable: the group of each distinct 64-bit key (the bits of a
// numeric group key). Open addressing over slots that hold the key itself,
// so a probe compares one number and no key is packed as text; the caller
// names each new key's group.
#include <cstdint>

#include "platform/core/large_block_allocator.h"
#include "server/common/recordops/hash_mix.h"

namespace kuv {

class TNumberGroupTable {
 public:
  // The key's group; a new key gets newGroup.
  uint32_t Find(uint64_t key, uint32_t newGroup) {
    size_t mask = slots_.size() - 1;
    for (size_t slot = MixedBits(key) & mask;; slot = (slot + 1) & mask) {
      TSlot& entry = slots_[slot];
      if (entry.Taken && entry.Key == key) return entry.Group;
      if (!entry.Taken) {
        entry = {key, newGroup, true};
        // At most half the slots taken keeps the probes short.
        if (++count_ * 2 > slots_.size()) Grow();
        return newGroup;
      }
    }
  }
  // Asks the memory for the slot where the key's search starts.
  void PrefetchSlot(uint64_t key) const { __builtin_prefetch(&slots_[MixedBits(key) & (slots_.size() - 1)]); }
  uint32_t Count() const { return count_; }

 private:
  struct TSlot {
    uint64_t Key;
    uint32_t Group;
    bool Taken;
  };
  void Grow();

  // The slot count is a power of two.
  TLargeVector<TSlot> slots_ = TLargeVector<TSlot>(32, TSlot{0, 0, false});
  uint32_t count_ = 0;
};

}  // namespace kuv
