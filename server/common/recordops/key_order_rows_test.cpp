#include "server/common/recordops/key_order_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace kuv {
namespace {

// Row p holds p's number, then p % 7 bytes: some rows are empty but for it.
std::string RowOf(uint32_t place) {
  std::string row(reinterpret_cast<const char*>(&place), sizeof place);
  row.append(place % 7, static_cast<char>('a' + place % 26));
  return row;
}

// Rows appended in a shuffled order come back by their places, across
// parts (several thousand places) and within one (a handful).
TEST(KeyOrderRows, RowsAppendedInAnyOrderAreFoundByTheirPlaces) {
  for (uint32_t count : {0u, 5u, 2048u, 20000u}) {
    std::vector<uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    std::shuffle(order.begin(), order.end(), std::mt19937(count));
    TKeyOrderRows rows;
    rows.Plan(count, [](size_t place) { return RowOf(static_cast<uint32_t>(place)).size(); });
    for (uint32_t place : order) {
      rows.Append(place, [&](char* at) {
        std::string row = RowOf(place);
        std::memcpy(at, row.data(), row.size());
        return at + row.size();
      });
    }
    rows.Index();
    for (uint32_t place = 0; place < count; ++place) {
      std::string expected = RowOf(place);
      ASSERT_EQ(std::string(rows.Row(place), expected.size()), expected) << count << " rows, place " << place;
    }
  }
}

}  // namespace
}  // namespace kuv
