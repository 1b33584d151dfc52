#include "server/common/recordops/group_key_table.h"

#include <cstring>

#include "server/common/recordops/hash_mix.h"

namespace kuv {

namespace {

// Group keys are mostly a few bytes: taken eight at a time, inline.
uint64_t HashOf(std::string_view key) {
  uint64_t h = key.size();
  const char* at = key.data();
  size_t left = key.size();
  for (; left >= 8; left -= 8, at += 8) {
    uint64_t word;
    std::memcpy(&word, at, 8);
    h = MixedBits(h ^ word);
  }
  uint64_t word = 0;
  std::memcpy(&word, at, left);
  return MixedBits(h ^ word ^ (uint64_t{left} << 59));
}

// The slot is chosen by the hash's low bits; the slot keeps its high bits.
uint32_t HighBits(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }
}  // namespace

void TGroupKeyTable::PrefetchSlot(std::string_view key) const {
  __builtin_prefetch(&slots_[HashOf(key) & (slots_.size() - 1)]);
}

uint32_t TGroupKeyTable::Find(std::string_view key, bool& added) {
  uint64_t hash = HashOf(key);
  size_t mask = slots_.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    TSlot entry = slots_[slot];
    if (entry.Id == 0) {
      uint32_t id = Count();
      keys_.append(key);
      starts_.push_back(keys_.size());
      slots_[slot] = {id + 1, HighBits(hash)};
      added = true;
      // At most half the slots taken keeps the probes short.
      if (Count() * 2 > slots_.size()) Grow();
      return id;
    }
    if (entry.Hash == HighBits(hash) && Key(entry.Id - 1) == key) {
      added = false;
      return entry.Id - 1;
    }
  }
}

uint32_t TGroupKeyTable::Lookup(std::string_view key) const {
  uint64_t hash = HashOf(key);
  size_t mask = slots_.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    TSlot entry = slots_[slot];
    if (entry.Id == 0) return Count();
    if (entry.Hash == HighBits(hash) && Key(entry.Id - 1) == key) return entry.Id - 1;
  }
}

void TGroupKeyTable::Reserve(size_t count, size_t keyBytes) {
  ReserveAtMost(keys_, count * keyBytes);
  ReserveAtMost(starts_, count + 1);
  size_t slots = slots_.size();
  while (slots < 2 * count && slots * sizeof(TSlot) < kMaxReservedBytes) slots *= 2;
  if (Count() == 0 && slots > slots_.size()) slots_.assign(slots, TSlot{0, 0});
}

void TGroupKeyTable::Grow() {
  slots_.assign(slots_.size() * 2, TSlot{0, 0});
  size_t mask = slots_.size() - 1;
  // Hashing the keys again reads them in order, one block after the other.
  for (uint32_t id = 0; id < Count(); ++id) {
    uint64_t hash = HashOf(Key(id));
    size_t slot = hash & mask;
    while (slots_[slot].Id != 0) slot = (slot + 1) & mask;
    slots_[slot] = {id + 1, HighBits(hash)};
  }
}

}  // namespace kuv
