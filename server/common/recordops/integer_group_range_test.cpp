#include "server/common/recordops/integer_group_range.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace kuv {
namespace {

// Counts each key's records in its state, as the grouping accumulates
// (widening the range when it does not hold a key): a visit must give every
// key found once, in ascending order, with its count, whatever moves the
// range made. false when the range gave up (the keys spread too far).
bool GroupAll(const std::vector<int32_t>& keys, size_t records, std::string& failure) {
  // A cell: the range's mark, then a count 8-byte aligned.
  constexpr size_t kCountAt = 8;
  TIntegerGroupRange range(keys.front(), records, kCountAt + sizeof(uint64_t));
  std::map<int32_t, uint64_t> expected;
  for (int32_t key : keys) {
    if (!range.Include(key)) return false;
    uint8_t* state = range.Find(key) + kCountAt;
    uint64_t count;
    std::memcpy(&count, state, sizeof count);
    ++count;
    std::memcpy(state, &count, sizeof count);
    ++expected[key];
  }
  std::vector<std::pair<int32_t, uint64_t>> visited;
  range.VisitInOrder([&](const uint8_t* cell, int32_t key) {
    uint64_t count;
    std::memcpy(&count, cell + kCountAt, sizeof count);
    visited.emplace_back(key, count);
  });
  if (visited != std::vector<std::pair<int32_t, uint64_t>>(expected.begin(), expected.end())) {
    failure += "visited " + std::to_string(visited.size()) + " keys of " + std::to_string(expected.size()) + "; ";
  }
  return true;
}

std::vector<int32_t> Shuffled(int32_t from, int32_t count, int32_t step) {
  std::vector<int32_t> keys;
  for (int32_t i = 0; i < count; ++i) keys.push_back(from + i * step);
  std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
  return keys;
}

TEST(IntegerGroupRange, KeepsEveryKeysStateAndVisitsThemInKeyOrder) {
  struct TCase {
    const char* Name;
    std::vector<int32_t> Keys;
    size_t Records;
  };
  std::vector<int32_t> ascending(70000);
  for (int32_t i = 0; i < 70000; ++i) ascending[i] = 100 + i;
  std::vector<int32_t> descending(ascending.rbegin(), ascending.rend());
  std::vector<TCase> cases = {
      {"one key", {5, 5, 5}, 3},
      {"a few records widening both ways", {0, 10, -40, 300, -900, 2000, 10, -900}, 8},
      {"shuffled dense keys", Shuffled(-5000, 200000, 1), 200000},
      {"ascending past the first range", ascending, ascending.size()},
      {"descending past the first range", descending, descending.size()},
      {"keys two apart fill the widest range", Shuffled(1, 50000, 2), 50000},
      {"the least keys", {INT32_MIN + 3, INT32_MIN, INT32_MIN + 60000, INT32_MIN + 1}, 4},
      {"the greatest keys", {INT32_MAX - 3, INT32_MAX, INT32_MAX - 60000, INT32_MAX - 1}, 4},
  };
  for (const TCase& c : cases) {
    std::string failure;
    EXPECT_TRUE(GroupAll(c.Keys, c.Records, failure)) << c.Name;
    EXPECT_EQ(failure, "") << c.Name;
  }
}

// A range is at most twice as wide as its records (or 65536 values): keys
// spread wider make it give up, with the states found so far kept.
TEST(IntegerGroupRange, GivesUpOnKeysSpreadWiderThanItsRecordsAllow) {
  std::string failure;
  EXPECT_FALSE(GroupAll({0, 65535, 65536}, 3, failure));
  EXPECT_FALSE(GroupAll({INT32_MIN, INT32_MAX}, 2, failure));
  EXPECT_TRUE(GroupAll({0, 65535}, 3, failure));
  EXPECT_TRUE(GroupAll({0, 199999}, 100000, failure));
  EXPECT_FALSE(GroupAll({0, 200000}, 100000, failure));
  EXPECT_EQ(failure, "");

  TIntegerGroupRange range(10, 3, 8);
  ASSERT_TRUE(range.Include(10));
  range.Find(10)[TIntegerGroupRange::kMarkBytes] = 42;
  EXPECT_FALSE(range.Include(100000));
  ASSERT_TRUE(range.Include(-20000));
  EXPECT_EQ(range.Find(10)[TIntegerGroupRange::kMarkBytes], 42);
}

}  // namespace
}  // namespace kuv
