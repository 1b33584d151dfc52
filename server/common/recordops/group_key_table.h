#pragma once
// TGroupKeyTable: gives each distinct byte string (a group's key) a dense id,
// in order of first sight. Open addressing over one array of slots, each
// holding an id and its key's hash, so that a probe reads a key only when
// the hashes agree; the keys live one after the other in one block, so a
// million groups cost no allocation per group.
#include <cstdint>
#include <string_view>

#include "platform/core/large_block_allocator.h"

namespace kuv {

class TGroupKeyTable {
 public:
  // The key's id; added is true when the key is new.
  uint32_t Find(std::string_view key, bool& added);
  std::string_view Key(uint32_t id) const {
    return std::string_view(keys_.data() + starts_[id], starts_[id + 1] - starts_[id]);
  }
  // Asks the memory for the slot where the key's search starts, before the
  // key is looked for.
  void PrefetchSlot(std::string_view key) const;
  uint32_t Count() const { return static_cast<uint32_t>(starts_.size() - 1); }
  // The key's id, Count() when absent (nothing is added).
  uint32_t Lookup(std::string_view key) const;
  // Room for up to count keys of about keyBytes each without moving them or
  // growing the slots (large blocks are only mapped: memory is taken as keys
  // come). Before the first key only.
  void Reserve(size_t count, size_t keyBytes);

 private:
  struct TSlot {
    // id + 1, 0 for an empty slot.
    uint32_t Id;
    uint32_t Hash;
  };
  void Grow();

  // The slot count is a power of two.
  TLargeVector<TSlot> slots_ = TLargeVector<TSlot>(64, TSlot{0, 0});
  TLargeString keys_;
  TLargeVector<size_t> starts_ = TLargeVector<size_t>(1, 0);
};

}  // namespace kuv
