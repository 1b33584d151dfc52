/*
 * Holds the comparisons chosen by layout to the order CompareSortKeys gives, over real keys filled
 * from generated rows, and checks that other layouts get null. KeyRows seeds its generator with a
 * constant, so each run compares the same rows.
 */
#include "server/common/recordops/key_comparers.h"

#include <gtest/gtest.h>

#include <random>

#include "server/common/recordops/record_reader.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv {
namespace {

// Comparers promise only a sign, so results are reduced to -1, 0 or 1 before they are compared.
int32_t Sign(int32_t value) { return (value > 0) - (value < 0); }

// Rows of an int32 field I, a double field F and a text T, with nulls,
// repeats, negatives and both zeros.
std::unique_ptr<TkuvRecordset> KeyRows() {
  std::unique_ptr<TkuvRecordset> rows = test::MakeRecordset({{"I", 'N', 8}, {"F", 'N', 15, 2}, {"T", 'A', 10}});
  std::mt19937 random(3);
  const double floats[] = {0.0, -0.0, -1.5, 2.25, 1e300, -1e300, 7.0};
  for (int i = 0; i < 80; ++i) {
    // About one number in nine is null and the others lie from -3 to 3: 80 rows over eight
    // possible values must repeat some, and those ties make the second field decide.
    Variant number = random() % 9 == 0 ? Variant() : Variant(static_cast<int32_t>(random() % 7) - 3);
    Variant fraction = random() % 9 == 0 ? Variant() : Variant(floats[random() % 7]);
    rows->AppendValues(std::vector<Variant>{number, fraction, std::string(1, static_cast<char>('a' + i % 5))});
  }
  return rows;
}

TEST(KeyComparers, OrderAsTheGeneralComparer) {
  std::unique_ptr<TkuvRecordset> rows = KeyRows();
  const std::vector<std::vector<std::string>> layouts = {
      {"I"}, {"I desc"}, {"F"}, {"F desc"}, {"I", "F desc"}, {"F desc", "I"}, {"I desc", "I"}, {"F", "F desc"}};
  for (const auto& names : layouts) {
    SCOPED_TRACE(names[0] + (names.size() > 1 ? ", " + names[1] : ""));
    std::vector<TSortFieldDesc> descs = SortFieldDescs(*rows, names);
    TKeyCompare compare = LayoutKeyCompare(descs);
    ASSERT_NE(compare, nullptr);
    int32_t keySize = SortKeySize(descs);
    std::vector<int32_t> fields;
    for (const TSortFieldDesc& desc : descs) fields.push_back(desc.Field);
    // The reader takes the fields in descriptor order, the same descriptors FillSortKey then gets.
    TRecordReader reader(*rows, fields);
    std::vector<std::vector<uint8_t>> keys(static_cast<size_t>(rows->RecordCount()),
                                           std::vector<uint8_t>(static_cast<size_t>(keySize)));
    for (int32_t i = 0; i < rows->RecordCount(); ++i) {
      reader.Read(i);
      FillSortKey(reader, descs, keys[static_cast<size_t>(i)].data());
    }
    // Each key meets each other in both orders, and itself: 80 rows give 6400 comparisons per
    // layout, ties included.
    for (const auto& a : keys) {
      for (const auto& b : keys) {
        ASSERT_EQ(Sign(compare(nullptr, a.data(), b.data())), Sign(CompareSortKeys(descs, a.data(), b.data(), false)));
      }
    }
  }
}

TEST(KeyComparers, OtherLayoutsKeepTheGeneralComparer) {
  std::unique_ptr<TkuvRecordset> rows = KeyRows();
  // Three ways to be turned down: a text field alone, a text field behind a number that would pass
  // by itself, and three number fields, refused by their count before a type is looked at.
  for (const std::vector<std::string>& names : std::vector<std::vector<std::string>>{{"T"}, {"I", "T"}, {"I", "F", "I"}}) {
    EXPECT_EQ(LayoutKeyCompare(SortFieldDescs(*rows, names)), nullptr) << names[0];
  }
  EXPECT_EQ(LayoutKeyCompare({}), nullptr);
}

}  // namespace
}  // namespace kuv
