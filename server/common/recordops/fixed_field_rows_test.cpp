#include "server/common/recordops/fixed_field_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "server/common/recordops/recordops_test_util.h"
#include "server/common/recordops/recordset_sort.h"

namespace kuv {
namespace {

template <class T>
T At(const uint8_t* values, int32_t offset) {
  T value;
  std::memcpy(&value, values + offset, sizeof value);
  return value;
}

// Integers take 4 bytes, numbers with decimals 8: the fields read are found
// at their offsets, in the order asked, only while none of the fields up to
// the last one read is null; a null after them does not matter.
TEST(FixedFieldRows, FindsTheFieldsReadAtTheirOffsetsUnlessOneBeforeIsNull) {
  auto rows = test::Table({{"A", 'N', 8}, {"B", 'N', 8, 2}, {"C", 'N', 8}, {"T", 'A', 4}, {"D", 'N', 8}},
                          {{7, 2.5, -3, "x", 1},
                           {Variant(), 1.5, 4, "y", 2},
                           {8, Variant(), 5, "z", 3},
                           {9, 3.25, -6, Variant(), Variant()},
                           {10, 4.0, Variant(), "w", 4}});
  const std::vector<int32_t> read{2, 1};
  TFixedFieldRows fixed(*rows, read);
  struct TExpected {
    bool Served;
    int32_t C;
    double B;
  } expected[] = {{true, -3, 2.5}, {false, 0, 0}, {false, 0, 0}, {true, -6, 3.25}};
  for (int32_t i = 0; i < 4; ++i) {
    const uint8_t* values = fixed.Values(i);
    ASSERT_EQ(values != nullptr, expected[i].Served) << i;
    if (!values) continue;
    EXPECT_EQ(At<int32_t>(values, fixed.Offset(0)), expected[i].C) << i;
    EXPECT_EQ(At<double>(values, fixed.Offset(1)), expected[i].B) << i;
  }
  // The last record's C is null: it is the last field read.
  EXPECT_EQ(fixed.Values(4), nullptr);
}

// A run of records is served at once only when each of them would be, and
// they lie one after the other in the data: what it gives for each record
// is what Values gives for it alone.
TEST(FixedFieldRows, ServesARunOfStoredRecordsAsOneByOne) {
  auto rows = test::Table({{"A", 'N', 8}, {"B", 'N', 8, 2}},
                          {{1, 0.5}, {2, 1.5}, {3, Variant()}, {4, 3.5}, {5, 4.5}, {6, 5.5}});
  const std::vector<int32_t> read{1, 0};
  struct TCase {
    int32_t First;
    int32_t Count;
    bool Served;
  } cases[] = {{0, 2, true}, {1, 2, false}, {3, 3, true}, {5, 1, true}};
  for (const TCase& c : cases) {
    TFixedFieldRows run(*rows, read);
    TFixedFieldRows single(*rows, read);
    std::vector<const uint8_t*> values(static_cast<size_t>(c.Count));
    ASSERT_EQ(run.Values(c.First, c.Count, values.data()), c.Served) << c.First;
    for (int32_t i = 0; i < c.Count && c.Served; ++i) {
      const uint8_t* alone = single.Values(c.First + i);
      ASSERT_NE(alone, nullptr);
      EXPECT_EQ(At<double>(values[static_cast<size_t>(i)], run.Offset(0)), At<double>(alone, single.Offset(0)));
      EXPECT_EQ(At<int32_t>(values[static_cast<size_t>(i)], run.Offset(1)), c.First + i + 1);
    }
  }
  // In another order than stored (sorted descending), the run is not served
  // whole, and its records still are one by one.
  Sort(*rows, {"A desc"});
  TFixedFieldRows sorted(*rows, read);
  std::vector<const uint8_t*> values(2);
  EXPECT_FALSE(sorted.Values(0, 2, values.data()));
  const uint8_t* first = sorted.Values(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(At<int32_t>(first, sorted.Offset(1)), 6);
}

// ForEach gives every record, in order, what Values gives it alone: runs
// with a null somewhere are given record by record (null for that one),
// and a count that is not a whole number of runs ends where it should.
TEST(FixedFieldRows, ForEachGivesEachRecordWhatValuesGivesIt) {
  std::vector<std::vector<Variant>> records;
  for (int i = 0; i < 150; ++i) records.push_back({i, i % 61 == 7 ? Variant() : Variant(i * 0.5)});
  auto rows = test::Table({{"A", 'N', 8}, {"B", 'N', 8, 2}}, records);
  const std::vector<int32_t> read{1, 0};
  for (int32_t count : {0, 1, 64, 150}) {
    TFixedFieldRows each(*rows, read);
    TFixedFieldRows single(*rows, read);
    int32_t next = 0;
    each.ForEach(count, [&](int32_t position, const uint8_t* values) {
      ASSERT_EQ(position, next++);
      const uint8_t* alone = single.Values(position);
      ASSERT_EQ(values != nullptr, alone != nullptr) << position;
      ASSERT_EQ(values != nullptr, position % 61 != 7) << position;
      if (values) {
        EXPECT_EQ(At<int32_t>(values, each.Offset(1)), position);
      }
    });
    EXPECT_EQ(next, count);
  }
}

TEST(FixedFieldRows, ServesNoFieldAfterATextOrPastTheNullBitsWord) {
  auto rows = test::Table({{"A", 'N', 8}, {"T", 'A', 4}, {"D", 'N', 8}}, {{1, "x", 2}});
  const std::vector<int32_t> afterText{2};
  TFixedFieldRows pastText(*rows, afterText);
  EXPECT_EQ(pastText.Values(0), nullptr);

  // 40 integers: the bits of the first 32 fields are read as one word.
  auto defs = std::make_unique<TKUVSymbolDefs>();
  for (int i = 0; i < 40; ++i) {
    TKUVSymbolDef& def = defs->AddSymbol("F" + std::to_string(i));
    def.SetDataType('N');
    def.SetSize(8);
  }
  TkuvRecordset wide;
  wide.SetFieldDefs(std::move(defs));
  wide.AppendValues(std::vector<Variant>(40, Variant(3)));
  const std::vector<int32_t> lastOfWord{31};
  const std::vector<int32_t> pastWord{32};
  TFixedFieldRows inWord(wide, lastOfWord);
  TFixedFieldRows beyond(wide, pastWord);
  const uint8_t* values = inWord.Values(0);
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(At<int32_t>(values, inWord.Offset(0)), 3);
  EXPECT_EQ(At<int32_t>(values, inWord.Offset(0) - 4), 3);
  EXPECT_EQ(beyond.Values(0), nullptr);
}

}  // namespace
}  // namespace kuv
