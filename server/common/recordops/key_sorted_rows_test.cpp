#include "server/common/recordops/key_sorted_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace kuv {
namespace {

// Rows added in their order come out in the order of their codes, those of
// one code in the order they were added, whatever the width of the codes:
// few codes, each its own bucket (placed, not sorted), up to 17 bits when
// the rows are about as many as the codes; codes of up to 32
// bits (4-byte keys) and of 64 bits, buckets sorted; rows of bytes that do
// not fill a whole word. A row holds its id and then bytes of 0x5a; every
// other row is written in place, the others copied from a row made apart
// (the key and the row's first bytes stored together). Places are read
// forwards, as a merge does, then backwards.
TEST(KeySortedRows, PutsRowsInTheOrderOfTheirCodesKeepingTheirOrder) {
  struct TCase {
    int Width;
    size_t Count;
    size_t RowBytes;
  } cases[] = {{2, 70000, 8}, {1, 50, 8}, {17, 40000, 13}, {17, 3000, 13}, {17, 40000, 17}, {20, 70000, 28}, {20, 70000, 29}, {20, 70000, 5}, {32, 3000, 12}, {33, 3000, 12}, {64, 70000, 20}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Width);
    std::mt19937_64 random(static_cast<uint64_t>(c.Width));
    std::vector<uint64_t> codes(c.Count);
    // Half the codes from a few values: many ties.
    for (uint64_t& code : codes) {
      code = random() >> (64 - c.Width);
      if (random() % 2 == 0) code >>= c.Width / 2;
    }
    TKeySortedRows rows(codes, c.Width, c.RowBytes);
    std::vector<char> apart(c.RowBytes);
    for (size_t i = 0; i < c.Count; ++i) {
      auto write = [&](char* at) {
        auto id = static_cast<uint32_t>(i);
        std::memset(at, 0x5a, c.RowBytes);
        std::memcpy(at, &id, sizeof id);
      };
      if (i % 2 == 0) {
        rows.Add(codes[i], write);
        continue;
      }
      write(apart.data());
      rows.AddCopy(codes[i], apart.data());
    }
    rows.Sort();
    std::vector<size_t> order(c.Count);
    for (size_t i = 0; i < c.Count; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return codes[a] < codes[b]; });
    ASSERT_EQ(rows.Count(), c.Count);
    for (size_t at = 0; at < c.Count; ++at) {
      uint32_t id;
      std::memcpy(&id, rows.Row(at), sizeof id);
      ASSERT_EQ(rows.Code(at), codes[order[at]]) << "place " << at;
      ASSERT_EQ(id, order[at]) << "place " << at;
      ASSERT_EQ(rows.Row(at)[c.RowBytes - 1], '\x5a') << "place " << at;
    }
    // The same rows copied all at once from where they lie one after the other.
    std::vector<char> all(c.Count * c.RowBytes);
    for (size_t at = 0; at < c.Count; ++at) std::memcpy(&all[order[at] * c.RowBytes], rows.Row(at), c.RowBytes);
    TKeySortedRows copied(codes, c.Width, c.RowBytes);
    copied.AddCopies(codes, all.data());
    copied.Sort();
    for (size_t at = 0; at < c.Count; ++at) {
      ASSERT_EQ(std::memcmp(copied.Row(at), rows.Row(at), c.RowBytes), 0) << "place " << at;
    }
    // Asked for backwards, each place's code and where its code ends.
    size_t end = c.Count;
    for (size_t at = c.Count; at-- > 0;) {
      if (at + 1 < c.Count && codes[order[at + 1]] != codes[order[at]]) end = at + 1;
      ASSERT_EQ(rows.Code(at), codes[order[at]]) << "place " << at;
      ASSERT_EQ(rows.EndOfCode(at), end) << "place " << at;
    }
  }
}

}  // namespace
}  // namespace kuv
