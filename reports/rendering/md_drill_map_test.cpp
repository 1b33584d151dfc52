#include "reports/rendering/md_drill_map.h"

#include <gtest/gtest.h>

#include "reports/rendering/md_render_fixture_for_tests.h"

namespace kuv::Reports {
namespace {

using Testing::I32;
using Testing::I64;
using Testing::Text;

std::string EntryBytes(int32_t key, int32_t field, std::initializer_list<int64_t> records) {
  std::string bytes = I32(key) + I32(field);
  for (int64_t record : records) bytes += I64(record);
  for (size_t i = records.size(); i < kDrillPositions; ++i) bytes += I64(0);
  return bytes;
}

TEST(DrillMap, AddsOnlyInWriteMode) {
  TMDDrillMap map;
  try {
    map.AddEntry("ROOT", {}, 1);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Can not add a item. The DrillMap is not in write mode.");
  }
  map.BeginWrite();
  EXPECT_EQ(map.AddEntry("ROOT", {}, 1), 0);
  map.EndWrite();
  EXPECT_THROW(map.AddEntry("ROOT", {}, 1), Exception);
  map.BeginWrite();
  EXPECT_EQ(map.Count(), 0) << "a new write starts empty";
  EXPECT_EQ(map.KeyCount(), 0);
}

// A write that keeps no entries numbers them as one that keeps them: the
// cells drawn carry the same numbers. The next write keeps them again.
TEST(DrillMap, AWriteWithoutKeepNumbersTheSameEntriesAndKeepsNone) {
  for (bool keep : {true, false}) {
    TMDDrillMap map;
    map.BeginWrite(keep);
    EXPECT_EQ(map.AddEntry("B", {1, 4}, 3), 0);
    EXPECT_EQ(map.AddEntry("A", {2}, 0), 1);
    EXPECT_EQ(map.AddEntry("B", {1, 5}, 3), 2);
    EXPECT_EQ(map.Count(), keep ? 3 : 0);
    EXPECT_EQ(map.KeyCount(), keep ? 2 : 0);
    map.EndWrite();
    map.BeginWrite();
    EXPECT_EQ(map.AddEntry("C", {}, 1), 0) << "numbering starts again";
    EXPECT_EQ(map.Count(), 1);
    EXPECT_EQ(map.EntryKey(0), "C");
  }
}

// Keys first used as B, A: in memory 0 and 1; written sorted as A, B with
// each entry naming its key's sorted place.
TEST(DrillMap, WritesKeysSortedAndEntriesByTheirSortedPlace) {
  TMDDrillMap map;
  map.BeginWrite();
  EXPECT_EQ(map.AddEntry("B", {1, 4}, 3), 0);
  EXPECT_EQ(map.AddEntry("A", {2}, 0), 1);
  EXPECT_EQ(map.AddEntry("B", {1, 5}, 3), 2);
  EXPECT_EQ(map.Entry(0).KeyIndex, 0);
  EXPECT_EQ(map.Entry(1).KeyIndex, 1);
  EXPECT_EQ(map.KeyCount(), 2) << "cells of one path share a key";
  EXPECT_EQ(map.EntryName(2), "2");

  const std::string expected = I32(2) + Text("A") + Text("B") + I32(3) + EntryBytes(1, 3, {1, 4}) +
                               EntryBytes(0, 0, {2}) + EntryBytes(1, 3, {1, 5});
  TMemoryStream stream;
  map.SaveToStream(stream);
  EXPECT_EQ(stream.ToString(), expected);

  TMDDrillMap read;
  TMemoryStream input(expected);
  read.LoadFromStream(input);
  ASSERT_EQ(read.Count(), 3);
  EXPECT_EQ(read.EntryKey(0), "B");
  EXPECT_EQ(read.EntryKey(1), "A");
  EXPECT_EQ(read.Entry(2).Position[1], 5);
  EXPECT_EQ(read.Entry(2).FieldNumber, 3);
}

// Cells of one record share its record numbers in memory; every entry
// still reads and writes its own ten, the zeros inside a chain and after
// it included, over more entries than one block of them holds.
TEST(DrillMap, EntriesKeepTheirOwnRecordNumbersWhereCellsShareThem) {
  const TMDDrillPosition chains[] = {{1, 0, 3}, {1, 0, 3}, {1, 0, 4}, {}, {-1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 9},
                                     {1, 0, 3}, {7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
  TMDDrillMap map;
  map.BeginWrite();
  std::string expected = I32(1) + Text("A") + I32(3000);
  for (int32_t i = 0; i < 3000; ++i) {
    const TMDDrillPosition& chain = chains[size_t(i) % std::size(chains)];
    ASSERT_EQ(map.AddEntry("A", chain, i), i);
    expected += I32(0) + I32(i);
    for (int64_t record : chain) expected += I64(record);
  }
  for (int32_t i : {0, 1, 2, 3, 4, 5, 1030, 2999}) {
    const TMDDrillEntry entry = map.Entry(i);
    EXPECT_EQ(entry.Position, chains[size_t(i) % std::size(chains)]) << i;
    EXPECT_EQ(entry.FieldNumber, i);
  }
  TMemoryStream stream;
  map.SaveToStream(stream);
  EXPECT_EQ(stream.ToString(), expected);
  TMDDrillMap read;
  stream.SetPosition(0);
  read.LoadFromStream(stream);
  TMemoryStream again;
  read.SaveToStream(again);
  EXPECT_EQ(again.ToString(), expected);
}

TEST(DrillMap, EmptyMapIsTwoZeroCounts) {
  TMDDrillMap map;
  TMemoryStream stream;
  map.SaveToStream(stream);
  EXPECT_EQ(stream.ToString(), I32(0) + I32(0));
}

TEST(DrillMap, RefusesDamagedForms) {
  const std::string cases[] = {
      "",
      I32(1),                                        // a key announced, none there
      I32(1) + I32(5) + "AB",                        // a key longer than the rest
      I32(0) + I32(1) + std::string(40, '\0'),       // a short entry
      I32(1) + Text("A") + I32(1) + EntryBytes(1, 0, {}),   // an index beyond the keys
      I32(1) + Text("A") + I32(1) + EntryBytes(-1, 0, {}),  // a negative index
      I32(2) + Text("A") + Text("a") + I32(0),       // the same key twice
      I32(0) + I32(0x7FFFFFFF),                      // a count beyond the bytes
  };
  for (const std::string& bytes : cases) {
    TMDDrillMap map;
    TMemoryStream stream(bytes);
    EXPECT_THROW(map.LoadFromStream(stream), Exception) << bytes.size();
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.KeyCount(), 0);
  }
}

}  // namespace
}  // namespace kuv::Reports
