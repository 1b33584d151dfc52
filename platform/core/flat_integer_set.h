#pragma once
// TFlatIntegerSet: a set of 64-bit integers held in the slots themselves,
// with open addressing and linear probing, a power of two long and at most
// half full. A lookup reads the slots alone: no list beside them to follow,
// and no allocation. The smallest integer marks a free slot, so it is kept
// apart.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace kuv {

class TFlatIntegerSet {
 public:
  // Room for capacity integers before the set first grows.
  explicit TFlatIntegerSet(size_t capacity = 8) : slots_(std::bit_ceil(2 * std::max<size_t>(capacity, 8)), kFree) {}

  // Whether value was new.
  bool Insert(int64_t value) {
    if (value == kFree) return !std::exchange(holdsFree_, true);
    if (2 * (count_ + 1) > slots_.size()) Grow();
    int64_t& slot = slots_[Probe(value)];
    if (slot == value) return false;
    slot = value;
    ++count_;
    return true;
  }
  bool Contains(int64_t value) const { return value == kFree ? holdsFree_ : slots_[Probe(value)] == value; }

 private:
  static constexpr int64_t kFree = std::numeric_limits<int64_t>::min();

  // The slot holding value, or the free slot it would take.
  size_t Probe(int64_t value) const {
    const size_t mask = slots_.size() - 1;
    uint64_t hash = uint64_t(value) * 0x9E3779B97F4A7C15ULL;
    size_t slot = size_t(hash ^ (hash >> 29)) & mask;
    while (slots_[slot] != kFree && slots_[slot] != value) slot = (slot + 1) & mask;
    return slot;
  }
  void Grow() {
    std::vector<int64_t> held;
    held.swap(slots_);
    slots_.assign(held.size() * 2, kFree);
    for (int64_t value : held)
      if (value != kFree) slots_[Probe(value)] = value;
  }

  std::vector<int64_t> slots_;
  size_t count_ = 0;
  bool holdsFree_ = false;
};

}  // namespace kuv
