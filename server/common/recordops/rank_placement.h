#pragma once
// PlaceByRanks: puts the records of a join's larger side in key order
// without sorting them. The smaller side, sorted, gives each of its distinct
// keys a rank; a record of the larger side whose key equals one of them
// (found through a hash table of the ranks) goes to that rank's slot, any
// other to the slot between the ranks its key falls between (found by a
// binary search), and one stable counting pass over the slots gives the
// order. Records of a slot between ranks (keys the smaller side lacks) are
// then sorted among themselves. The order is exactly the one a stable sort
// by the same comparison gives: keys ascending, records of equal keys in the
// order they came. The hash only finds a rank sooner: a key is taken as
// equal to a rank's only when the comparison says so.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/large_block_allocator.h"
#include "server/common/recordops/hash_mix.h"

namespace kuv {

// small: the smaller side's entries in key order; large: the larger side's,
// put in key order here. compare(a, aLarge, b, bLarge) compares the keys of
// two entries (aLarge: a is of the larger side), as the sort would; hash(e,
// eLarge) gives equal hashes to keys that compare equal.
template <class Entry, class Compare, class Hash>
void PlaceByRanks(std::span<const Entry> small, TLargeVector<Entry>& large, Compare compare, Hash hash) {
  // The first entry of each distinct key of the smaller side: its rank's.
  std::vector<const Entry*> firsts;
  for (size_t i = 0; i < small.size(); ++i) {
    if (i == 0 || compare(small[i], false, small[i - 1], false) != 0) firsts.push_back(&small[i]);
  }
  const size_t ranks = firsts.size();
  // Open addressing, at most half full: rank + 1 (0 an empty place) beside its key's hash.
  const size_t mask = std::bit_ceil(std::max<size_t>(2 * ranks, 2)) - 1;
  std::vector<uint32_t> table(mask + 1, 0);
  std::vector<uint64_t> hashes(mask + 1);
  for (size_t rank = 0; rank < ranks; ++rank) {
    uint64_t h = hash(*firsts[rank], false);
    size_t at = MixedBits(h) & mask;
    while (table[at] != 0) at = (at + 1) & mask;
    table[at] = static_cast<uint32_t>(rank + 1);
    hashes[at] = h;
  }
  // Slot 2r + 1 holds the keys of rank r, slot 2r those between ranks r - 1 and r.
  auto slotOf = [&](const Entry& entry) -> uint32_t {
    const uint64_t h = hash(entry, true);
    for (size_t at = MixedBits(h) & mask; table[at] != 0; at = (at + 1) & mask) {
      uint32_t rank = table[at] - 1;
      if (hashes[at] == h && compare(entry, true, *firsts[rank], false) == 0) return 2 * rank + 1;
    }
    // The first rank whose key is not below the entry's.
    auto found = std::partition_point(firsts.begin(), firsts.end(),
                                      [&](const Entry* first) { return compare(entry, true, *first, false) > 0; });
    auto rank = static_cast<uint32_t>(found - firsts.begin());
    return found != firsts.end() && compare(entry, true, **found, false) == 0 ? 2 * rank + 1 : 2 * rank;
  };
  TLargeVector<uint32_t> slots;
  slots.reserve(large.size());
  // Each slot's start once counted.
  std::vector<size_t> starts(2 * ranks + 2, 0);
  for (const Entry& entry : large) {
    slots.push_back(slotOf(entry));
    ++starts[slots.back() + 1];
  }
  for (size_t s = 1; s < starts.size(); ++s) starts[s] += starts[s - 1];
  TLargeVector<Entry> placed(large.size());
  {
    std::vector<size_t> ends(starts.begin(), starts.end() - 1);
    for (size_t i = 0; i < large.size(); ++i) placed[ends[slots[i]]++] = large[i];
  }
  // Between ranks, keys may differ: stable, as the records came.
  for (size_t s = 0; s + 1 < starts.size(); s += 2) {
    if (starts[s + 1] - starts[s] < 2) continue;
    std::stable_sort(placed.begin() + static_cast<std::ptrdiff_t>(starts[s]),
                     placed.begin() + static_cast<std::ptrdiff_t>(starts[s + 1]),
                     [&](const Entry& x, const Entry& y) { return compare(x, true, y, true) < 0; });
  }
  large.swap(placed);
}

}  // namespace kuv
