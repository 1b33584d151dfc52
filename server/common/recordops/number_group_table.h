#pragma once
// TNumberGroupTable: the group of each distinct 64-bit key (the bits of a
// numeric group key). Open addressing over slots that hold the key itself,
// so a probe compares one number and no key is packed as text; the caller
// names each new key's group. The slots start as zero-filled memory (an
// empty slot is all zeros), so a large table costs no filling pass; a slot
// takes 12 bytes and up to three in four are taken, so that ten million
// groups fit in 192 MB.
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
      if (entry.GroupAfter != 0 && entry.Key == key) return entry.GroupAfter - 1;
      if (entry.GroupAfter == 0) {
        entry = {key, newGroup + 1};
        if (++count_ > Limit(mask_ + 1)) Resize((mask_ + 1) * 2);
        return newGroup;
      }
    }
  }
  // Asks the memory for the slot where the key's search starts. Always
  // inline: GCC takes a function that only prefetches for one without
  // effects, and drops the calls it does not inline.
  [[gnu::always_inline]] void PrefetchSlot(uint64_t key) const { __builtin_prefetch(&slots_[MixedBits(key) & mask_]); }
  uint32_t Count() const { return count_; }
  // Room for groups keys without growing.
  void Reserve(size_t groups);

 private:
#pragma pack(push, 4)
  struct TSlot {
    uint64_t Key;
    uint32_t GroupAfter;  // the group + 1; 0 for an empty slot
  };
#pragma pack(pop)
  // The keys a table of slots holds before it grows: linear probes stay
  // short up to three slots in four taken.
  static size_t Limit(size_t slots) { return slots / 4 * 3; }
  // The slot count is a power of two.
  void Allocate(size_t slots);
  static void Release(TSlot* slots, size_t count);
  void Resize(size_t slots);

  TSlot* slots_ = nullptr;
  size_t mask_ = 0;
  uint32_t count_ = 0;
};

}  // namespace kuv
