#include "server/common/recordops/recordset_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

#include "server/common/recordops/recordops_test_util.h"
#include "server/common/recordops/recordset_ops.h"
#include "server/common/recordops/sort_record.h"
#include "server/common/streams/copy_streams.h"

namespace kuv {
namespace {

using test::Column;
using test::Table;
using test::Texts;

std::unique_ptr<TkuvRecordset> People() {
  // Names double as the records' input order.
  return Table({{"ID", 'A', 4}, {"G", 'N', 8}, {"V", 'N', 8, 2}},
               {{"r0", 2, 1.5}, {"r1", Variant(), 3.0}, {"r2", 1, 1.5}, {"r3", 2, Variant()}, {"r4", 1, 9.0},
                {"r5", 2, 1.5}, {"r6", Variant(), 3.0}});
}

TEST(RecordsetSort, MultiKeyWithDescendingAndNulls) {
  struct TCase {
    std::vector<std::string> Names;
    bool Virtual;
    Texts Order;
  } cases[] = {
      // Default comparison: nulls last, whatever the direction.
      {{"G", "V DESC"}, false, {"r4", "r2", "r0", "r5", "r3", "r1", "r6"}},
      {{"g desc", "v"}, false, {"r0", "r5", "r3", "r2", "r4", "r1", "r6"}},
      // Virtual comparison: nulls first.
      {{"G", "V desc"}, true, {"r1", "r6", "r4", "r2", "r3", "r0", "r5"}},
      {{" G desc", "V"}, true, {"r1", "r6", "r3", "r0", "r5", "r2", "r4"}},
      // A field may ask for its nulls first, in either direction.
      {{"G nulls first", "V desc"}, false, {"r1", "r6", "r4", "r2", "r0", "r5", "r3"}},
      {{"G desc", "V DESC NULLS FIRST"}, false, {"r3", "r0", "r5", "r4", "r2", "r1", "r6"}},
  };
  for (const TCase& c : cases) {
    auto people = People();
    Sort(*people, c.Names, c.Virtual);
    EXPECT_EQ(Column(*people, "ID"), c.Order) << c.Names[0] << c.Virtual;
    EXPECT_EQ(Ops(*people).SortFields, c.Names);
  }
}

TEST(RecordsetSort, EqualKeysKeepTheirOrderAcrossSorts) {
  auto people = People();
  Sort(*people, {"V"});
  Sort(*people, {"G"});
  EXPECT_EQ(Column(*people, "ID"), (Texts{"r2", "r4", "r0", "r5", "r3", "r1", "r6"}));
}

TEST(RecordsetSort, TextsCompareWithoutCaseOnTheirSize) {
  auto words = Table({{"W", 'A', 5}, {"N", 'N', 8}},
                     {{"abcdeZ", 0}, {"ABCDEa", 1}, {"b", 2}, {"Abc", 3}, {"abcdf", 4}});
  Sort(*words, {"W"});
  EXPECT_EQ(Column(*words, "N"), (Texts{"3", "0", "1", "4", "2"}));
}

TEST(RecordsetSort, TrueSortsBeforeFalse) {
  auto flags = Table({{"B", 'B'}, {"N", 'N', 8}}, {{false, 0}, {true, 1}, {false, 2}, {true, 3}});
  Sort(*flags, {"B"});
  EXPECT_EQ(Column(*flags, "N"), (Texts{"1", "3", "0", "2"}));
}

TEST(RecordsetSort, DatesAndMoney) {
  auto rows = Table({{"D", 'D'}, {"M", 'M'}, {"N", 'N', 8}},
                    {{Variant::FromDate(45000), 2.5, 0}, {Variant::FromDate(100), -1.0, 1}, {Variant::FromDate(45001), 7.0, 2}});
  Sort(*rows, {"D desc"});
  EXPECT_EQ(Column(*rows, "N"), (Texts{"2", "0", "1"}));
  Sort(*rows, {"M"});
  EXPECT_EQ(Column(*rows, "N"), (Texts{"1", "0", "2"}));
}

TEST(RecordsetSort, ErrorsLeaveTheIndex) {
  auto people = People();
  Sort(*people, {"V"});
  Texts before = Column(*people, "ID");
  try {
    Sort(*people, {"G", "NOPE desc"});
    FAIL();
  } catch (const EkuvRecordsetError& e) {
    EXPECT_STREQ(e.what(), "Field to order NOPE not found");
  }
  auto blobs = Table({{"X", 'I'}}, {{"a"}, {"b"}});
  try {
    Sort(*blobs, {"X"});
    FAIL();
  } catch (const EkuvRecordsetError& e) {
    EXPECT_STREQ(e.what(), "Unsuported field type in kuvStream.TkuvRecordset.Order I");
  }
  EXPECT_EQ(Column(*people, "ID"), before);
}

TEST(RecordsetSort, OneRecordOrNoneKeepsItsIndex) {
  auto one = Table({{"N", 'N', 8}}, {{5}});
  TkuvStream* index = &one->Index();
  Sort(*one, {"N"});
  EXPECT_EQ(&one->Index(), index);
  EXPECT_EQ(Column(*one, "N"), (Texts{"5"}));
}

// Sets the radix budget while it lives.
class TRadixBudget {
 public:
  explicit TRadixBudget(int64_t bytes) : previous_(RadixSortBudget()) { SetRadixSortBudget(bytes); }
  ~TRadixBudget() { SetRadixSortBudget(previous_); }

 private:
  int64_t previous_;
};

// Keys past the radix budget go through TFixRecSort, past its in-memory
// size through run files; both give the expected order.
TEST(RecordsetSort, LargeSortsMatchTheExpectedOrder) {
  auto rows = test::MakeRecordset({{"T", 'A', 20}, {"N", 'N', 8}, {"I", 'N', 8}});
  std::mt19937 random(3);
  std::vector<std::tuple<std::string, int32_t, int32_t>> expected;
  for (int32_t i = 0; i < 60'000; ++i) {
    std::string text = "k" + std::to_string(random() % 500);
    int32_t n = static_cast<int32_t>(random() % 7);
    rows->AppendValues(std::vector<Variant>{text, n, i});
    expected.emplace_back(text, n, i);
  }
  std::stable_sort(expected.begin(), expected.end(), [](auto& a, auto& b) {
    int c = std::get<0>(a).compare(std::get<0>(b));
    return c != 0 ? c < 0 : std::get<1>(a) > std::get<1>(b);
  });
  Texts want;
  for (auto& e : expected) want.push_back(std::to_string(std::get<2>(e)));
  auto original = std::make_unique<TkuvStream>();
  CopyStreams(rows->Index(), *original, 0);
  for (int64_t budget : {RadixSortBudget(), int64_t{0}}) {
    SCOPED_TRACE(budget);
    TRadixBudget scope(budget);
    auto index = std::make_unique<TkuvStream>();
    CopyStreams(*original, *index, 0);
    rows->ExchangeIndex(std::move(index));
    Sort(*rows, {"T", "N desc"});
    EXPECT_EQ(Column(*rows, "I"), want);
  }
}

// Rows numbered in N, whose keys repeat, are null, negative, zero of either
// sign, texts of either case, booleans and dates.
std::unique_ptr<TkuvRecordset> MixedRows(double odd) {
  auto rows = test::MakeRecordset(
      {{"I", 'N', 8}, {"F", 'N', 15, 2}, {"T", 'A', 4}, {"B", 'B'}, {"D", 'D'}, {"N", 'N', 8}});
  std::mt19937 random(5);
  const double floats[] = {0.0, -0.0, -2.5, 2.5, 1e9, -1e9, odd};
  const char* texts[] = {"", "x", "X", "xy", "Xy", "abc", "abcd", "b"};
  for (int32_t n = 0; n < 3000; ++n) {
    auto maybe = [&](Variant value) { return random() % 7 == 0 ? Variant() : value; };
    rows->AppendValues(std::vector<Variant>{maybe(static_cast<int32_t>(random() % 9) - 4), maybe(floats[random() % 7]),
                                            maybe(std::string(texts[random() % 8])), maybe(random() % 2 == 0),
                                            maybe(Variant::FromDate(static_cast<int32_t>(random() % 4) - 1)), n});
  }
  return rows;
}

TEST(RecordsetSort, RadixAndComparisonSortsGiveTheSameOrder) {
  const std::vector<std::vector<std::string>> layouts = {
      {"I"}, {"F desc"}, {"T"}, {"B desc"}, {"D"}, {"I", "F desc"}, {"T desc", "I"}, {"B", "D desc", "T", "F"},
      {"I nulls first"}, {"I", "F desc nulls first"}, {"T desc nulls first", "B nulls first", "D"}};
  // A NaN (equal to every number) leaves the radix sort for the comparer's.
  for (double odd : {7.0, std::numeric_limits<double>::quiet_NaN()}) {
    for (const auto& names : layouts) {
      SCOPED_TRACE(names[0] + " " + std::to_string(names.size()) + " " + std::to_string(odd));
      auto radix = MixedRows(odd);
      Sort(*radix, names);
      auto compared = MixedRows(odd);
      {
        TRadixBudget scope(0);
        Sort(*compared, names);
      }
      EXPECT_EQ(Column(*radix, "N"), Column(*compared, "N"));
    }
  }
}

// A descendant that orders by the absolute value, through its own comparisons.
class TAbsRecordset : public TkuvRecordset {
 public:
  int32_t CompareKeys(const uint8_t* a, const uint8_t* b) override { return -TkuvRecordset::CompareKeys(a, b); }
  int32_t CompareRecords(TSortRecord& a, TSortRecord& b) override {
    double x = std::abs(a.GetValue(0).ToDouble());
    double y = std::abs(b.GetValue(0).ToDouble());
    EXPECT_EQ(a.FieldName(0), "V");
    return x < y ? -1 : (x > y ? 1 : 0);
  }
};

TEST(RecordsetSort, DescendantsOrderTheirOwnWay) {
  TAbsRecordset rows;
  rows.SetFieldDefs(test::MakeSchema({{"V", 'N', 8}}));
  for (int v : {3, -1, -5, 2, 4}) rows.AppendValues(std::vector<Variant>{v});
  SortCustom(rows, {"V"});
  EXPECT_EQ(Column(rows, "V"), (Texts{"-1", "2", "3", "4", "-5"}));
  Sort(rows, {"V"}, true);
  EXPECT_EQ(Column(rows, "V"), (Texts{"4", "3", "2", "-1", "-5"}));
}

}  // namespace
}  // namespace kuv
