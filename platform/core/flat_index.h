#pragma once
// TFlatIndex: finds an item of the caller's own list by its key. It holds only
// the items' positions, with open addressing and linear probing, a power of two
// long and at most half full: every probe ends, and an entry costs no
// allocation of its own. The caller hashes and compares its keys.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kuv {

class TFlatIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // Room for capacity items before the index first grows.
  explicit TFlatIndex(size_t capacity = 8) : slots_(std::bit_ceil(2 * std::max<size_t>(capacity, 8)), kNone) {}

  // The slot of the item with this hash that matches(position) accepts, or
  // the free slot (kNone) the item would take.
  template <class Matches>
  uint32_t& Slot(size_t hash, Matches&& matches) {
    return slots_[Probe(hash, matches)];
  }
  template <class Matches>
  bool Contains(size_t hash, Matches&& matches) const {
    return slots_[Probe(hash, matches)] != kNone;
  }

  // Call before adding an item while count items are held; hashOf(position)
  // gives a held item's hash when the index must grow and place them again.
  template <class HashOf>
  void MakeRoom(size_t count, HashOf&& hashOf) {
    if (2 * (count + 1) <= slots_.size()) return;
    slots_.assign(slots_.size() * 2, kNone);
    for (size_t position = 0; position < count; ++position)
      slots_[Probe(hashOf(position), [](uint32_t) { return false; })] = uint32_t(position);
  }

  void Clear() { std::fill(slots_.begin(), slots_.end(), kNone); }

 private:
  template <class Matches>
  size_t Probe(size_t hash, const Matches& matches) const {
    const size_t mask = slots_.size() - 1;
    size_t slot = hash & mask;
    while (slots_[slot] != kNone && !matches(slots_[slot])) slot = (slot + 1) & mask;
    return slot;
  }

  std::vector<uint32_t> slots_;
};

}  // namespace kuv
