#pragma once
// TNumberGroupTable: the group of each distinct 64-bit key (the bits of a
// numeric group key). Open addressing over slots that hold the key itself,
// so a probe compares one number and no key is packed as text; the caller
// names each new key's group. The slots start as zero-filled memory (an
// empty slot is all zeros), so a large table costs no filling pass.
#include <cstddef>
#include <cstdint>

#include "server/common/recordops/hash_mix.h"

namespace kuv {

class TNumberGroupTable {
 public:
  TNumberGroupTable() { Allocate(32); }
  ~TNumberGroupTable() { Release(slots_, mask_ + 1); }
  TNumberGroupTable(const TNumberGroupTable&) = delete;
  TNumberGroupTable& operator=(const TNumberGroupTable&) = delete;

  // The key's group; a new key gets newGroup.
  uint32_t Find(uint64_t key, uint32_t newGroup) {
    for (size_t slot = MixedBits(key) & mask_;; slot = (slot + 1) & mask_) {
      TSlot& entry = slots_[slot];
      if (entry.Taken && entry.Key == key) return entry.Group;
      if (!entry.Taken) {
        entry = {key, newGroup, true};
        // At most half the slots taken keeps the probes short.
        if (++count_ * 2 > mask_ + 1) Resize((mask_ + 1) * 2);
        return newGroup;
      }
    }
  }
  // Asks the memory for the slot where the key's search starts.
  void PrefetchSlot(uint64_t key) const { __builtin_prefetch(&slots_[MixedBits(key) & mask_]); }
  uint32_t Count() const { return count_; }
  // Room for groups keys without growing.
  void Reserve(size_t groups);

 private:
  struct TSlot {
    uint64_t Key;
    uint32_t Group;
    bool Taken;
  };
  // The slot count is a power of two.
  void Allocate(size_t slots);
  static void Release(TSlot* slots, size_t count);
  void Resize(size_t slots);

  TSlot* slots_ = nullptr;
  size_t mask_ = 0;
  uint32_t count_ = 0;
};

}  // namespace kuv
