/*
 * Checks that the order bits rise with the numbers, and that sorting by them matches
 * std::stable_sort on the original values.
 */
#include "server/common/recordops/number_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

namespace kuv {
namespace {

TEST(NumberOrder, BitsOrderAsTheNumbersAboveNull) {
  const double ascending[] = {-std::numeric_limits<double>::infinity(), -1e300, -2.5, -1, -1e-300, 0, 1e-300, 0.5,
                              1, 3, 1e300, std::numeric_limits<double>::infinity()};
  // Starting from the null's bits makes the first comparison prove that even minus infinity lies
  // above null.
  uint64_t previous = kNullNumberBits;
  for (double value : ascending) {
    uint64_t bits = NumberOrderBits(value);
    EXPECT_GT(bits, previous) << value;
    previous = bits;
  }
  EXPECT_EQ(NumberOrderBits(-0.0), NumberOrderBits(0.0));
}

// The radix sort gives the order of a stable comparison sort: nulls first,
// then ascending, equal numbers in their first order.
TEST(NumberOrder, SortMatchesAStableComparisonSort) {
  std::mt19937 random(3);
  // With at most 2001 distinct numbers, the 70000 records must contain many ties, which exposes a
  // sort that is not stable.
  for (size_t count : {0, 1, 2, 100, 70000}) {
    std::vector<std::pair<bool, double>> values(count);
    TLargeVector<TNumberKey> keys;
    for (size_t i = 0; i < count; ++i) {
      bool null = random() % 10 == 0;
      double value = static_cast<double>(static_cast<int>(random() % 2001) - 1000) / 8;
      // A negative zero has to tie with the plain zeros and keep its place among them.
      if (random() % 50 == 0) value = -0.0;
      values[i] = {null, value};
      keys.push_back({null ? kNullNumberBits : NumberOrderBits(value), static_cast<uint32_t>(i)});
    }
    std::vector<uint32_t> expected(count);
    for (size_t i = 0; i < count; ++i) expected[i] = static_cast<uint32_t>(i);
    std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
      // A null precedes a number, and two nulls compare as equal whatever values were drawn for
      // them.
      if (values[a].first || values[b].first) return values[a].first && !values[b].first;
      return values[a].second < values[b].second;
    });
    SortNumberKeys(keys);
    std::vector<uint32_t> got;
    for (const TNumberKey& key : keys) got.push_back(key.Id);
    EXPECT_EQ(got, expected) << count;
  }
}

}  // namespace
}  // namespace kuv
