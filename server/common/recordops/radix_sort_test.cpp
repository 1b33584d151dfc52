#include "server/common/recordops/radix_sort.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

namespace kuv {
namespace {

TEST(RadixSort, OrdersAsAStableSortByTheKeyBytes) {
  struct TCase {
    int32_t RecordSize;
    int32_t KeyBytes;
    int64_t Count;
    // Key bytes take values below this (few values: many ties).
    int Values;
    // Leading key bytes every record shares.
    int32_t Shared;
  } cases[] = {
      {8, 4, 20, 3, 0},          // by insertion
      {16, 8, 3000, 256, 2},     // in cache, from the last byte
      {16, 5, 100000, 7, 1},     // split by a leading byte first: past the cache
      {8, 3, 400000, 3, 0},      // parts of the first split split again
      {24, 14, 90000, 256, 3},   // the keys of a two-number sort
      {64, 56, 20000, 2, 40},    // the largest records
      {8, 1, 70000, 256, 0},     // one key byte
      {8, 0, 50, 256, 0},        // no key: the order stays
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.RecordSize * 1000 + c.KeyBytes);
    std::mt19937 random(static_cast<uint32_t>(c.Count));
    std::vector<uint8_t> records(static_cast<size_t>(c.Count * c.RecordSize));
    for (int64_t i = 0; i < c.Count; ++i) {
      uint8_t* record = records.data() + i * c.RecordSize;
      for (int32_t b = 0; b < c.KeyBytes; ++b) record[b] = b < c.Shared ? 0x5a : static_cast<uint8_t>(random() % c.Values);
      // The input position in the last bytes, after the key, shows whether
      // ties kept their order.
      std::memset(record + c.KeyBytes, 0, static_cast<size_t>(c.RecordSize - c.KeyBytes));
      auto position = static_cast<int32_t>(i);
      std::memcpy(record + c.RecordSize - sizeof position, &position, sizeof position);
    }
    std::vector<std::vector<uint8_t>> expected;
    for (int64_t i = 0; i < c.Count; ++i) {
      expected.emplace_back(records.begin() + i * c.RecordSize, records.begin() + (i + 1) * c.RecordSize);
    }
    std::stable_sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
      return std::memcmp(a.data(), b.data(), static_cast<size_t>(c.KeyBytes)) < 0;
    });
    RadixSortRecords(records.data(), c.Count, c.RecordSize, c.KeyBytes);
    for (int64_t i = 0; i < c.Count; ++i) {
      ASSERT_EQ(std::memcmp(records.data() + i * c.RecordSize, expected[static_cast<size_t>(i)].data(),
                            static_cast<size_t>(c.RecordSize)),
                0)
          << "record " << i;
    }
  }
}

TEST(RadixSort, RefusesRecordsItCannotMoveAsWords) {
  std::vector<uint8_t> records(144);
  for (auto [size, key] : {std::pair{12, 4}, {72, 8}, {0, 0}, {8, 9}}) {
    EXPECT_THROW(RadixSortRecords(records.data(), 2, size, key), std::invalid_argument) << size << " " << key;
  }
}

// The start of a buffer over half the memory kept for reuse, read from its
// start, goes back to the system in whole huge pages once a large piece of
// it is passed; the rest keeps its bytes. A smaller buffer stays whole.
// msync fails on memory no longer mapped.
TEST(RadixBuffer, GivesBackItsStartInWholeHugePagesKeepingTheRest) {
  constexpr size_t kMB = size_t{1} << 20;
  constexpr size_t kPage = 4096;
  const size_t size = kRetainedBlockBytes / 2 + 40 * kMB;
  TRadixBuffer buffer(size);
  uint8_t* bytes = buffer.Bytes();
  auto mapped = [&](const uint8_t* at) { return msync(const_cast<uint8_t*>(at), kPage, MS_ASYNC) == 0; };
  for (size_t at = 0; at < size; at += kPage) bytes[at] = static_cast<uint8_t>(at / kPage);
  buffer.GiveBackBefore(10 * kMB);  // too little to give back
  EXPECT_TRUE(mapped(bytes));
  buffer.GiveBackBefore(35 * kMB + 5);
  EXPECT_FALSE(mapped(bytes));
  EXPECT_FALSE(mapped(bytes + 34 * kMB - kPage));
  EXPECT_TRUE(mapped(bytes + 34 * kMB));
  buffer.GiveBackBefore(36 * kMB);  // less than another piece
  EXPECT_TRUE(mapped(bytes + 34 * kMB));
  for (size_t at = 34 * kMB; at < size; at += kPage) ASSERT_EQ(bytes[at], static_cast<uint8_t>(at / kPage)) << at;

  TRadixBuffer small(kRetainedBlockBytes / 2);
  small.Bytes()[0] = 1;
  small.GiveBackBefore(kRetainedBlockBytes / 2);
  EXPECT_TRUE(mapped(small.Bytes()));
}

}  // namespace
}  // namespace kuv
