/*
 * Checks the map's byte layout, the rebuilding of its index and the refusal of bad keys, with
 * offsets worked out by hand.
 */
#include "reports/dashboards/cube/dim_map.h"

#include <gtest/gtest.h>

#include "platform/core/exception.h"

namespace kuv {
namespace {

TEST(DimMap, EntriesFromTheStreamTable) {
  TkuvDimMap map;
  std::vector<int32_t> keys;
  for (const char* text : {"SP", "", "RJ", "SP"}) keys.push_back(map.KeyOf(text));
  EXPECT_EQ(keys, (std::vector<int32_t>{0, 6, 10, 0}));
  // The size is passed below because the zero bytes would end a C string early; the 1 taken off is
  // the literal's own end mark.
  const char expected[] = "\x02\0\0\0SP\0\0\0\0\x02\0\0\0RJ";
  EXPECT_EQ(map.Bytes(), std::string(expected, sizeof expected - 1));
  EXPECT_EQ(map.Text(10), "RJ");
  EXPECT_EQ(map.Text(6), "");
}

TEST(DimMap, DroppedIndexIsRebuiltFromTheStream) {
  TkuvDimMap map;
  map.KeyOf("a");
  map.KeyOf("b,c");
  map.DropIndex();
  // "a" takes 4 + 1 bytes and "b,c" 4 + 3, so "d" lands at 12 and ends at 17.
  EXPECT_EQ(map.KeyOf("b,c"), 5);
  EXPECT_EQ(map.KeyOf("d"), 12);
  EXPECT_EQ(map.Bytes().size(), 17u);
}

TEST(DimMap, KeysOutsideTheStreamRaise) {
  TkuvDimMap map;
  map.KeyOf("SP");
  // Past the end, negative, inside an entry whose length runs past the end.
  for (int64_t key : {6, 100, -1, 2}) {
    // Key 2 passes the first check, as 2 + 4 <= 6, but the bytes there are two zeros and "SP",
    // which read as a huge length.
    try {
      map.Text(key);
      ADD_FAILURE() << key;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Invalid dimension key " + std::to_string(key));
    }
  }
}

}  // namespace
}  // namespace kuv
