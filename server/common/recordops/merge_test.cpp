#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <tuple>

#include "platform/core/large_block_allocator.h"
#include "platform/values/number_format.h"
#include "server/common/recordops/merge_join.h"
#include "server/common/recordops/missing_combinations.h"
#include "server/common/recordops/recordops_test_util.h"
#include "server/common/recordops/recordset_merge.h"
#include "server/common/recordops/recordset_sort.h"

namespace kuv {
namespace {

using test::Column;
using test::Rows;
using test::Table;
using test::Texts;

TEST(RecordsetMerge, OneRecordPerKeyWithNestedRows) {
  auto first = Table({{"K", 'N', 8}, {"X", 'A', 5}}, {{2, "b"}, {1, "a"}});
  auto second = Table({{"K", 'N', 8}, {"Y", 'N', 8}}, {{3, 30}, {2, 20}, {2, 21}});
  TkuvRecordset target;
  Merge(target, {first.get(), second.get()}, {"K"}, {"FIRST", "SECOND"});
  EXPECT_EQ(Column(target, "K"), (Texts{"1", "2", "3"}));
  target.First();
  EXPECT_EQ(Column(*target.GetNestedRecordset("FIRST"), "X"), (Texts{"a"}));
  EXPECT_EQ(target.GetNestedRecordset("SECOND")->RecordCount(), 0);
  target.Next();
  EXPECT_EQ(Column(*target.GetNestedRecordset("SECOND"), "Y"), (Texts{"20", "21"}));
  target.Next();
  EXPECT_EQ(Column(*target.GetNestedRecordset("SECOND"), "Y"), (Texts{"30"}));
  EXPECT_EQ(target.FieldDef(2).DataType(), 'R');
}

TEST(RecordsetMerge, AnEmptySourceGivesNoRecordsAndNoKeysNestsWholeSources) {
  auto first = Table({{"K", 'N', 8}}, {{1}, {2}});
  auto empty = test::MakeRecordset({{"K", 'N', 8}});
  TkuvRecordset target;
  Merge(target, {first.get(), empty.get()}, {"K"}, {"A", "B"});
  EXPECT_EQ(target.RecordCount(), 0);
  Merge(target, {first.get(), empty.get()}, {}, {"A", ""});
  ASSERT_EQ(target.RecordCount(), 1);
  EXPECT_EQ(target.FieldCount(), 1);
  target.First();
  EXPECT_EQ(Column(*target.GetNestedRecordset("A"), "K"), (Texts{"1", "2"}));
}

std::unique_ptr<TkuvRecordset> Left() { return Table({{"K", 'N', 8}, {"L", 'A', 5}}, {{3, "l3"}, {1, "l1"}, {2, "l2"}, {2, "l2b"}}); }
std::unique_ptr<TkuvRecordset> Right() {
  return Table({{"K", 'N', 8}, {"R", 'A', 5}, {"N", 'N', 8}}, {{2, "r2", 1}, {4, "r4", 2}, {2, "r2b", 3}, {1, "r1", 4}});
}

TEST(RecordsetMergeJoin, EveryLeftRecordMeetsEveryRightRecordOfItsKey) {
  auto left = Left();
  auto right = Right();
  TkuvRecordset target;
  MergeJoin(target, *left, *right, {"L", "R", "N"}, {"K"}, true);
  EXPECT_EQ(Column(target, "K"), (Texts{"1", "2", "2", "2", "2", "3", "4"}));
  EXPECT_EQ(Column(target, "L"), (Texts{"l1", "l2", "l2", "l2b", "l2b", "l3", "-"}));
  EXPECT_EQ(Column(target, "R"), (Texts{"r1", "r2", "r2b", "r2", "r2b", "-", "r4"}));
  EXPECT_EQ(Column(target, "N"), (Texts{"4", "1", "3", "1", "3", "0", "2"}));
}

TEST(RecordsetMergeJoin, StopsAtTheShorterSideWithoutUntilBothEnd) {
  auto left = Left();
  auto right = Right();
  TkuvRecordset target;
  MergeJoin(target, *left, *right, {"L", "R"}, {"K"}, false);
  EXPECT_EQ(Column(target, "K"), (Texts{"1", "2", "2", "2", "2", "3"}));
}

TEST(RecordsetMergeJoin, ColumnsBySideAndRepeatedNames) {
  auto left = Left();
  auto right = Right();
  TkuvRecordset target;
  MergeJoin(target, *left, *right, {"K", "1.K", "0.L"}, {"K"}, false);
  ASSERT_EQ(target.FieldCount(), 4);
  EXPECT_EQ(target.FieldDef(1).Name(), "K_1");
  EXPECT_EQ(target.FieldDef(2).Name(), "K_2");
  try {
    MergeJoin(target, *left, *right, {"2.K"}, {"K"}, false);
    FAIL();
  } catch (const EkuvRecordsetError& e) {
    EXPECT_STREQ(e.what(), "Error in MergeJoin. Field 2.K not found");
  }
}

// A repeated name counts only the columns of that exact name before it, not
// those whose names merely begin with it.
TEST(RecordsetMergeJoin, RepeatedNamesCountOnlyTheSameName) {
  struct TCase {
    std::vector<std::string> Keys;
    std::vector<std::string> Columns;
    Texts Names;
  } cases[] = {
      {{"K"}, {"K_X", "1.K"}, {"K", "K_X", "K_1"}},
      {{"ID"}, {"K_X", "K"}, {"ID", "K_X", "K"}},
      // A name a column already has takes the next free number.
      {{"K"}, {"K_1", "1.K"}, {"K", "K_1", "K_2"}},
      {{"K"}, {"1.K", "K_1"}, {"K", "K_1", "K_1_1"}},
  };
  for (const TCase& c : cases) {
    auto left = Table({{"K", 'N', 8}, {"ID", 'N', 8}, {"K_X", 'N', 8}, {"K_1", 'N', 8}}, {{1, 1, 2, 3}});
    auto right = Table({{"K", 'N', 8}, {"ID", 'N', 8}}, {{1, 1}});
    TkuvRecordset target;
    MergeJoin(target, *left, *right, c.Columns, c.Keys, true);
    Texts names;
    for (int32_t i = 0; i < target.FieldCount(); ++i) names.push_back(target.FieldDef(i).Name());
    EXPECT_EQ(names, c.Names) << c.Columns[0];
  }
}

// A plain target takes each record in its stored form; a descendant, which
// sees each field it is given, field by field: both hold the same rows, with
// null keys meeting each other, nulls, an empty text (which is not null), 0
// for a number column with no source
// record, a field of the target's earlier schema left null, and a column
// whose target field (from that schema) is of another type, converted.
TEST(RecordsetMergeJoin, StoredAndFieldByFieldWritesGiveTheSameRows) {
  class TSeenRecordset : public TkuvRecordset {};
  auto left = Table({{"K", 'N', 8}, {"L", 'A', 5}, {"V", 'N', 8}},
                    {{2, "x", 1}, {1, "a", Variant()}, {2, "", 2}, {Variant(), "n", 3}});
  auto right = Table({{"K", 'N', 8}, {"R", 'A', 5}, {"W", 'N', 8}}, {{2, "r", 7}, {3, "s", 8}, {Variant(), "m", 9}});
  TkuvRecordset plain;
  TSeenRecordset seen;
  for (TkuvRecordset* target : {static_cast<TkuvRecordset*>(&plain), static_cast<TkuvRecordset*>(&seen)}) {
    target->SetFieldDefs(test::MakeSchema({{"V", 'A', 10}, {"EXTRA", 'N', 8}}));
    MergeJoin(*target, *left, *right, {"L", "V", "R", "W"}, {"K"}, true);
    EXPECT_EQ(target->FieldDef(2).DataType(), 'A');
    EXPECT_EQ(Column(*target, "K"), (Texts{"-", "1", "2", "2", "3"}));
    EXPECT_EQ(Column(*target, "L"), (Texts{"n", "a", "x", "", "-"}));
    EXPECT_EQ(Column(*target, "V"), (Texts{"3", "-", "1", "2", "-"}));
    EXPECT_EQ(Column(*target, "R"), (Texts{"m", "-", "r", "r", "s"}));
    EXPECT_EQ(Column(*target, "W"), (Texts{"9", "0", "7", "7", "8"}));
    EXPECT_EQ(Column(*target, "EXTRA"), (Texts{"-", "-", "-", "-", "-"}));
  }
}

TEST(RecordsetMergeJoin, JoinOnKeysOfOtherNames) {
  auto left = Left();
  auto right = Table({{"ID", 'N', 8}, {"R", 'A', 5}}, {{2, "r2"}, {5, "r5"}});
  auto joined = JoinRecordsets(*left, *right, {"K"}, {"ID"}, false);
  EXPECT_EQ(Column(*joined, "K"), (Texts{"1", "2", "2", "3"}));
  EXPECT_EQ(Column(*joined, "R"), (Texts{"-", "r2", "r2", "-"}));
}

TEST(RecordsetMissingCombinations, CompletesTheCombinations) {
  auto rows = Table({{"C", 'A', 5}, {"A", 'A', 5}, {"B", 'A', 5}, {"V", 'N', 8}},
                    {{"c1", "a1", "b1", 1}, {"c1", "a2", "b2", 2}, {"c2", "a3", "b1", 3}});
  AddMissingCombinations(*rows, {"A"}, {"B"}, {"C"});
  Sort(*rows, {"C", "A", "B"});
  EXPECT_EQ(Column(*rows, "A"), (Texts{"a1", "a1", "a2", "a2", "a3"}));
  EXPECT_EQ(Column(*rows, "B"), (Texts{"b1", "b2", "b1", "b2", "b1"}));
  EXPECT_EQ(Column(*rows, "V"), (Texts{"1", "-", "-", "2", "3"}));
}

// On random data with repeated, negative, fractional (or whole) and null keys and some
// null values, the join gives, key after key in ascending order (nulls
// first), every left row with every right row of its key, and the rows of a
// key on one side alone. A text column keeps rows of many lengths; number
// columns alone keep rows of one length, copied as they are stored (sorted
// behind one number key, or placed in the order two keys give); a field of
// the target's earlier schema stays null either way.
TEST(RecordsetMergeJoin, RandomKeysGiveEveryPairInKeyOrder) {
  struct TCase {
    int LeftRows;
    int RightRows;
    char RightLetter;
    // The distance between neighbouring keys: whole keys spread over more
    // than 2^17 or 2^32 sort by their distance from the least in buckets of
    // several keys, with keys of 4 or 8 bytes.
    double Step;
    // A second key, the same on every row.
    bool TwoKeys;
  } cases[] = {{300, 90, 'A', 0.5, false},  {9000, 60, 'A', 0.5, false},    {300, 90, 'N', 0.5, false},
               {9000, 60, 'N', 0.5, false}, {9000, 60, 'N', 1, false},      {9000, 60, 'N', 1, true},
               {9000, 60, 'N', 4099, false}, {9000, 60, 'N', 0x1p30 + 1, false}};
  for (const TCase& c : cases) {
    // Number sides read once, or twice (keys, then rows).
    for (size_t onePassBytes : {kRetainedBlockBytes, size_t{0}}) {
      SetMergeJoinOnePassBytes(0, onePassBytes);
      std::mt19937 random(11);
      auto left = test::MakeRecordset({{"K", 'N', 8, 2}, {"L", 'N', 8}, {"C", 'N', 8}});
      auto right = test::MakeRecordset({{"K", 'N', 8, 2}, {"R", c.RightLetter, 6}, {"C", 'N', 8}});
      // Per key (none for null), each side's rows in their order.
      std::map<std::optional<double>, std::pair<Texts, Texts>> expected;
      auto key = [&]() -> std::optional<double> {
        if (random() % 12 == 0) return std::nullopt;
        return static_cast<double>(static_cast<int>(random() % 41) - 20) * c.Step;
      };
      for (int i = 0; i < c.LeftRows; ++i) {
        std::optional<double> k = key();
        bool null = i % 7 == 3;
        left->AppendValues(std::vector<Variant>{k ? Variant(*k) : Variant(), null ? Variant() : Variant(i + 1), 1});
        expected[k].first.push_back(null ? "-" : std::to_string(i + 1));
      }
      for (int i = 0; i < c.RightRows; ++i) {
        std::optional<double> k = key();
        Variant r = c.RightLetter == 'A' ? Variant("r" + std::to_string(i)) : Variant(i + 1);
        right->AppendValues(std::vector<Variant>{k ? Variant(*k) : Variant(), r, 1});
        expected[k].second.push_back(r.ToString());
      }
      TkuvRecordset target;
      target.SetFieldDefs(test::MakeSchema({{"EXTRA", 'N', 8}}));
      MergeJoin(target, *left, *right, {"L", "R"}, c.TwoKeys ? Texts{"K", "C"} : Texts{"K"}, true);
      Texts want;
      for (auto& [k, sides] : expected) {
        std::string shown = k ? FloatToStr(*k) : "-";
        auto& [lefts, rights] = sides;
        // A row alone has 0 in the other side's number columns.
        for (const std::string& l : lefts.empty() ? Texts{"0"} : lefts) {
          for (const std::string& r : rights.empty() ? Texts{c.RightLetter == 'N' ? "0" : "-"} : rights) {
            want.push_back(shown + " " + l + " " + r + " -");
          }
        }
      }
      EXPECT_EQ(Rows(target, {"K", "L", "R", "EXTRA"}), want)
          << c.LeftRows << " left rows, right column " << c.RightLetter << ", step " << c.Step
          << (c.TwoKeys ? ", two keys" : "") << ", one pass up to " << onePassBytes;
    }
  }
  SetMergeJoinOnePassBytes(kLargeBlockBytes, kRetainedBlockBytes);
}

// Columns of the two sides interleaved in the target, from records read
// where their fields lie (no field up to the last one read is null) and from
// records read field by field (a null in a field the join does not read, or
// in one it does): the rows are the same either way, once or twice read.
TEST(RecordsetMergeJoin, InterleavedColumnsFromRecordsReadInPlaceOrFieldByField) {
  for (size_t onePassBytes : {kRetainedBlockBytes, size_t{0}}) {
    SetMergeJoinOnePassBytes(0, onePassBytes);
    auto left = Table({{"U", 'N', 8}, {"A", 'N', 8, 2}, {"K", 'N', 8}, {"B", 'N', 8}},
                      {{Variant(), 1.5, 2, 10}, {7, 2.5, 1, 11}, {7, 3.5, 2, Variant()}, {7, 4.5, 4, 12}});
    auto right = Table({{"K", 'N', 8}, {"X", 'N', 8, 2}, {"Y", 'N', 8}}, {{2, 0.25, 20}, {3, 0.75, 30}, {1, Variant(), 40}});
    TkuvRecordset target;
    MergeJoin(target, *left, *right, {"X", "A", "Y", "B"}, {"K"}, true);
    EXPECT_EQ(Rows(target, {"K", "X", "A", "Y", "B"}),
              (Texts{"1 - 2.5 40 11", "2 0.25 1.5 20 10", "2 0.25 3.5 20 -", "3 0.75 0 30 0", "4 0 4.5 0 12"}))
        << "one pass up to " << onePassBytes;
  }
  SetMergeJoinOnePassBytes(kLargeBlockBytes, kRetainedBlockBytes);
}

// A side's records are read a run at a time where each one's key and
// columns lie at their places, else one by one (a null key or column in the
// run, a text before the fields, a side too short for a run): every case
// gives each pair of its key, by integer or fractional keys, read once or
// twice.
TEST(RecordsetMergeJoin, RecordsReadInRunsOrOneByOneGiveEveryPair) {
  struct TCase {
    const char* What;
    int LeftRows;
    uint8_t Decimals;
    bool TextFirst;
    // Each record whose place modulo this is 5 has a null key, 9 a null column.
    int NullEvery;
  } cases[] = {{"integer keys", 300, 0, false, 1000},         {"integer keys, some null", 300, 0, false, 97},
               {"fractional keys, some null", 300, 2, false, 97}, {"after a text", 300, 0, true, 97},
               {"a null in every run", 300, 0, false, 40},     {"shorter than a run", 9, 0, false, 1000},
               {"an empty left side", 0, 0, false, 1000}};
  for (const TCase& c : cases) {
    for (size_t onePassBytes : {kRetainedBlockBytes, size_t{0}}) {
      SetMergeJoinOnePassBytes(0, onePassBytes);
      auto left = c.TextFirst ? test::MakeRecordset({{"T", 'A', 6}, {"K", 'N', 8, c.Decimals}, {"L", 'N', 8}})
                              : test::MakeRecordset({{"K", 'N', 8, c.Decimals}, {"L", 'N', 8}});
      auto right = test::MakeRecordset({{"K", 'N', 8, c.Decimals}, {"R", 'N', 8}});
      std::map<std::optional<int>, std::pair<Texts, Texts>> expected;
      for (int i = 0; i < c.LeftRows; ++i) {
        std::optional<int> k;
        if (i % c.NullEvery != 5) k = (i * 7) % 23;
        bool null = i % c.NullEvery == 9;
        std::vector<Variant> values{k ? Variant(*k) : Variant(), null ? Variant() : Variant(i + 1)};
        if (c.TextFirst) values.insert(values.begin(), Variant("t" + std::to_string(i % 3)));
        left->AppendValues(values);
        expected[k].first.push_back(null ? "-" : std::to_string(i + 1));
      }
      for (int k = 20; k >= 0; k -= 2) {
        right->AppendValues(std::vector<Variant>{k, k * 10 + 1});
        expected[k].second.push_back(std::to_string(k * 10 + 1));
      }
      TkuvRecordset target;
      MergeJoin(target, *left, *right, {"L", "R"}, {"K"}, true);
      Texts want;
      for (auto& [k, sides] : expected) {
        auto& [lefts, rights] = sides;
        for (const std::string& l : lefts.empty() ? Texts{"0"} : lefts) {
          for (const std::string& r : rights.empty() ? Texts{"0"} : rights) {
            want.push_back((k ? std::to_string(*k) : "-") + " " + l + " " + r);
          }
        }
      }
      EXPECT_EQ(Rows(target, {"K", "L", "R"}), want) << c.What << ", one pass up to " << onePassBytes;
    }
  }
  SetMergeJoinOnePassBytes(kLargeBlockBytes, kRetainedBlockBytes);
}

// The stored records of a join of number columns, byte for byte: a count of
// null-bit bytes, the null bits (set for a null field and beyond the last
// field), then each field that is not null as an int32. A left row alone
// (key 1) has L null and W 0; a right row alone (key 3) has its key in K
// and 0 in L.
TEST(RecordsetMergeJoin, NumberColumnsGiveTheStoredRecordsOfTheirValues) {
  auto left = Table({{"K", 'N', 8}, {"L", 'N', 8}}, {{2, 10}, {1, Variant()}});
  auto right = Table({{"K", 'N', 8}, {"W", 'N', 8}}, {{3, 8}, {2, 7}});
  TkuvRecordset target;
  MergeJoin(target, *left, *right, {"L", "W"}, {"K"}, true);
  const std::string want(
      "\x04\xFA\xFF\xFF\xFF"
      "\x01\x00\x00\x00"
      "\x00\x00\x00\x00"
      "\x04\xF8\xFF\xFF\xFF"
      "\x02\x00\x00\x00"
      "\x0A\x00\x00\x00"
      "\x07\x00\x00\x00"
      "\x04\xF8\xFF\xFF\xFF"
      "\x03\x00\x00\x00"
      "\x00\x00\x00\x00"
      "\x08\x00\x00\x00",
      5 + 8 + 5 + 12 + 5 + 12);
  TkuvStream& data = target.Data();
  std::string got(static_cast<size_t>(data.GetSize()), '\0');
  data.SetPosition(0);
  data.ReadBuffer(got.data(), data.GetSize());
  EXPECT_EQ(got, want);
}

// Number columns beyond the first 32 keep their nulls and values (rows too
// wide to sort behind their keys, with null bits past one word).
TEST(RecordsetMergeJoin, ManyNumberColumnsKeepTheirNulls) {
  constexpr int kFields = 40;
  auto left = test::MakeRecordset({{"K", 'N', 8}});
  auto defs = std::make_unique<TKUVSymbolDefs>();
  defs->Assign(*left->Schema());
  std::vector<std::string> columns;
  for (int f = 0; f < kFields; ++f) {
    columns.push_back("F" + std::to_string(f));
    TKUVSymbolDef& def = defs->AddSymbol(columns.back());
    def.SetDataType('N');
    def.SetSize(8);
  }
  left->SetFieldDefs(std::move(defs));
  auto value = [](int row, int f) { return (row + f) % 5 == 0 ? std::string("-") : std::to_string(row * 100 + f); };
  for (int row = 0; row < 3; ++row) {
    std::vector<Variant> values{3 - row};
    for (int f = 0; f < kFields; ++f) values.push_back(value(row, f) == "-" ? Variant() : Variant(row * 100 + f));
    left->AppendValues(values);
  }
  auto right = Table({{"K", 'N', 8}, {"W", 'N', 8}}, {{2, 7}});
  columns.push_back("W");
  TkuvRecordset target;
  MergeJoin(target, *left, *right, columns, {"K"}, true);
  EXPECT_EQ(Column(target, "K"), (Texts{"1", "2", "3"}));
  EXPECT_EQ(Column(target, "W"), (Texts{"0", "7", "0"}));
  for (int f = 0; f < kFields; ++f) {
    // Key order is the rows' reverse order.
    EXPECT_EQ(Column(target, "F" + std::to_string(f)), (Texts{value(2, f), value(1, f), value(0, f)})) << f;
  }
}

// Two keys (a text and a number, either null) order the sides by the
// general comparison, and the left's rows, of many lengths and some null,
// come out whole beside every right row of their keys.
TEST(RecordsetMergeJoin, TwoKeysAndRowsOfManyLengths) {
  std::mt19937 random(5);
  using TKey = std::pair<std::optional<std::string>, std::optional<int>>;
  auto key = [&]() -> TKey {
    const char* texts[] = {"a", "bb", "c"};
    size_t text = random() % 4;
    int number = static_cast<int>(random() % 4);
    return {text == 3 ? std::nullopt : std::optional<std::string>(texts[text]),
            number == 3 ? std::nullopt : std::optional<int>(number)};
  };
  auto variant = [](const auto& value) { return value ? Variant(*value) : Variant(); };
  auto shown = [](const auto& value) {
    if (!value) return std::string("-");
    if constexpr (std::is_same_v<std::decay_t<decltype(*value)>, int>) return std::to_string(*value);
    else return std::string(*value);
  };
  std::map<TKey, std::pair<Texts, Texts>> expected;
  auto left = test::MakeRecordset({{"A", 'A', 4}, {"B", 'N', 8}, {"L", 'A', 40}});
  auto right = test::MakeRecordset({{"A", 'A', 4}, {"B", 'N', 8}, {"R", 'N', 8}});
  for (int i = 0; i < 200; ++i) {
    TKey k = key();
    size_t length = random() % 30;
    std::optional<std::string> l;
    if (length > 0) l = std::string(length, static_cast<char>('a' + i % 26));
    left->AppendValues(std::vector<Variant>{variant(k.first), variant(k.second), variant(l)});
    expected[k].first.push_back(shown(l));
  }
  for (int i = 0; i < 60; ++i) {
    TKey k = key();
    right->AppendValues(std::vector<Variant>{variant(k.first), variant(k.second), i + 1});
    expected[k].second.push_back(std::to_string(i + 1));
  }
  TkuvRecordset target;
  MergeJoin(target, *left, *right, {"L", "R"}, {"A", "B"}, true);
  Texts want;
  for (auto& [k, sides] : expected) {
    auto& [lefts, rights] = sides;
    for (const std::string& l : lefts.empty() ? Texts{"-"} : lefts) {
      for (const std::string& r : rights.empty() ? Texts{"0"} : rights) {
        want.push_back(shown(k.first) + " " + shown(k.second) + " " + l + " " + r);
      }
    }
  }
  EXPECT_EQ(Rows(target, {"A", "B", "L", "R"}), want);
}

// Keys with many pairs of rows without nulls (written many records at a
// time): 5000 left rows of one key meet 3 right rows, 1 left row meets
// 5000 right rows of another, and 20 left rows meet 1 right row (whose
// columns are laid out once for all of them), in order; integer keys,
// negative and null, and a right row alone. Read once and twice.
TEST(RecordsetMergeJoin, KeysOfManyPairsKeepTheirOrder) {
  constexpr int kMany = 5000;
  for (size_t onePassBytes : {kRetainedBlockBytes, size_t{0}}) {
    SetMergeJoinOnePassBytes(0, onePassBytes);
    auto left = test::MakeRecordset({{"K", 'N', 8}, {"L", 'N', 8}});
    auto right = test::MakeRecordset({{"K", 'N', 8}, {"R", 'N', 8}});
    for (int i = 0; i < kMany; ++i) left->AppendValues(std::vector<Variant>{1, i});
    left->AppendValues(std::vector<Variant>{-3, -1});
    left->AppendValues(std::vector<Variant>{Variant(), -2});
    for (int i = 0; i < 20; ++i) left->AppendValues(std::vector<Variant>{4, 40 + i});
    for (int i = 0; i < kMany; ++i) right->AppendValues(std::vector<Variant>{-3, i});
    for (int i = 0; i < 3; ++i) right->AppendValues(std::vector<Variant>{1, 100 + i});
    right->AppendValues(std::vector<Variant>{4, 5});
    right->AppendValues(std::vector<Variant>{7, 9});
    right->AppendValues(std::vector<Variant>{Variant(), 8});
    TkuvRecordset target;
    MergeJoin(target, *left, *right, {"L", "R"}, {"K"}, true);
    Texts want{"- -2 8"};
    for (int i = 0; i < kMany; ++i) want.push_back("-3 -1 " + std::to_string(i));
    for (int i = 0; i < kMany; ++i) {
      for (int r = 0; r < 3; ++r) want.push_back("1 " + std::to_string(i) + " " + std::to_string(100 + r));
    }
    for (int i = 0; i < 20; ++i) want.push_back("4 " + std::to_string(40 + i) + " 5");
    want.push_back("7 0 9");
    EXPECT_EQ(Rows(target, {"K", "L", "R"}), want) << "one pass up to " << onePassBytes;
  }
  SetMergeJoinOnePassBytes(kLargeBlockBytes, kRetainedBlockBytes);
}

// Whole keys without nulls on either side, over ranges that start apart
// (each side's codes are their keys' distances from its own least): keys on
// one side alone before, among and after the others', keys of a few pairs
// laid out many keys to a room, and one key of more pairs than a room holds.
// Until both sides end or until either does; read once and twice.
TEST(RecordsetMergeJoin, KeysWithoutNullsFromSidesOfOtherRanges) {
  constexpr int kManyKey = 25;
  // Keys 1000 apart are too sparse for a bucket per key: their rows are
  // sorted behind their codes.
  for (auto [untilBothEnd, onePassBytes, spread] : {std::tuple{true, kRetainedBlockBytes, 1}, {false, kRetainedBlockBytes, 1},
                                                    {true, size_t{0}, 1}, {false, size_t{0}, 1},
                                                    {true, kRetainedBlockBytes, 1000}, {false, size_t{0}, 1000}}) {
    SetMergeJoinOnePassBytes(0, onePassBytes);
    std::mt19937 random(5);
    auto left = test::MakeRecordset({{"K", 'N', 8}, {"L", 'N', 8}});
    auto right = test::MakeRecordset({{"K", 'N', 8}, {"R", 'N', 8}});
    std::map<int, std::pair<Texts, Texts>> expected;
    auto add = [&](TkuvRecordset& side, int k, int value, bool onLeft) {
      side.AppendValues(std::vector<Variant>{k * spread, value});
      auto& [lefts, rights] = expected[k * spread];
      (onLeft ? lefts : rights).push_back(std::to_string(value));
    };
    for (int i = 0; i < 3000; ++i) {
      int k = static_cast<int>(random() % 40) - 30;
      add(*left, k, i, true);
    }
    for (int i = 0; i < 900; ++i) add(*left, kManyKey, 5000 + i, true);
    for (int i = 0; i < 200; ++i) {
      int k = static_cast<int>(random() % 50) - 12;
      add(*right, k, i, false);
    }
    for (int i = 0; i < 6; ++i) add(*right, kManyKey, 900 + i, false);
    TkuvRecordset target;
    MergeJoin(target, *left, *right, {"L", "R"}, {"K"}, untilBothEnd);
    size_t leftLeft = 3900;
    size_t rightLeft = 206;
    Texts want;
    for (auto& [k, sides] : expected) {
      auto& [lefts, rights] = sides;
      if (!untilBothEnd && (leftLeft == 0 || rightLeft == 0)) break;
      leftLeft -= lefts.size();
      rightLeft -= rights.size();
      for (const std::string& l : lefts.empty() ? Texts{"0"} : lefts) {
        for (const std::string& r : rights.empty() ? Texts{"0"} : rights) {
          want.push_back(std::to_string(k) + " " + l + " " + r);
        }
      }
    }
    EXPECT_EQ(Rows(target, {"K", "L", "R"}), want)
        << (untilBothEnd ? "until both end" : "until either ends") << ", one pass up to " << onePassBytes
        << ", keys " << spread << " apart";
  }
  SetMergeJoinOnePassBytes(kLargeBlockBytes, kRetainedBlockBytes);
}

// A larger left side put in key order by the right's ranks: keys the right
// lacks (before, between and after its keys) are written alone in their
// places, equal keys keep the left's order, and without until-both-end the
// left's rows after the right's end are not written.
TEST(RecordsetMergeJoin, RowsPlacedByTheSmallerSidesRanks) {
  auto left = Table({{"K", 'A', 4}, {"L", 'A', 4}},
                    {{"b", "l1"}, {"a", "l2"}, {"d", "l3"}, {"b", "l4"}, {"c", "l5"}, {"e", "l6"}, {"D", "l7"}});
  auto right = Table({{"K", 'A', 4}, {"R", 'A', 4}}, {{"d", "r1"}, {"b", "r2"}});
  TkuvRecordset target;
  MergeJoin(target, *left, *right, {"L", "R"}, {"K"}, false);
  EXPECT_EQ(Rows(target, {"K", "L", "R"}), (Texts{"D l7 -", "a l2 -", "b l1 r2", "b l4 r2", "c l5 -", "d l3 r1"}));
}

// Records placed by the smaller side's ranks give the rows, in the order,
// that sorting them gives: random sides with duplicate keys on either,
// nulls in keys and columns, keys the smaller side lacks, texts differing
// only in case, -0 beside 0, either side the larger, an empty side, and
// with and without until-both-end.
TEST(RecordsetMergeJoin, PlacedByRanksAsBySorting) {
  struct TCase {
    char FirstLetter;
    bool SecondKey;
    int LeftRows;
    int RightRows;
    // Distinct values of the first key.
    int Keys;
  } cases[] = {{'A', false, 300, 40, 12}, {'A', true, 40, 300, 6}, {'N', true, 500, 30, 8},
               {'B', false, 50, 7, 2},    {'A', true, 80, 0, 5},   {'N', true, 1, 90, 4}};
  const char* texts[] = {"a", "A", "b", "bb", "B", "c", "d", "dd", "e", "f", "g", "h"};
  for (const TCase& c : cases) {
    for (bool untilBothEnd : {false, true}) {
      std::mt19937 random(static_cast<unsigned>(c.LeftRows * 7 + c.RightRows));
      auto first = [&]() -> Variant {
        int k = static_cast<int>(random() % static_cast<unsigned>(c.Keys + 1));
        if (k == c.Keys) return Variant();
        if (c.FirstLetter == 'A') return Variant(texts[k]);
        if (c.FirstLetter == 'B') return Variant(k == 1);
        return Variant(k == 0 && random() % 2 == 0 ? -0.0 : (k - c.Keys / 2) * 0.5);
      };
      auto second = [&]() -> Variant {
        int k = static_cast<int>(random() % 4);
        return k == 3 ? Variant() : Variant(k == 0 ? -0.0 : static_cast<double>(k));
      };
      auto left = test::MakeRecordset({{"A", c.FirstLetter, 4}, {"B", 'N', 8}, {"L", 'N', 8}});
      auto right = test::MakeRecordset({{"A", c.FirstLetter, 4}, {"B", 'N', 8}, {"R", 'A', 6}});
      for (int i = 0; i < c.LeftRows; ++i) {
        left->AppendValues(std::vector<Variant>{first(), second(), i % 5 == 2 ? Variant() : Variant(i + 1)});
      }
      for (int i = 0; i < c.RightRows; ++i) {
        right->AppendValues(std::vector<Variant>{first(), second(), i % 6 == 4 ? Variant() : Variant("r" + std::to_string(i))});
      }
      const Texts keys = c.SecondKey ? Texts{"A", "B"} : Texts{"A"};
      std::optional<Texts> sorted;
      for (bool ranks : {false, true}) {
        SetMergeJoinPlacesByRanks(ranks);
        TkuvRecordset target;
        MergeJoin(target, *left, *right, {"B", "L", "R"}, keys, untilBothEnd);
        Texts rows = Rows(target, {"A", "B", "L", "R"});
        if (!sorted) sorted = rows;
        else EXPECT_EQ(rows, *sorted) << c.FirstLetter << (c.SecondKey ? " and a number" : "") << ", " << c.LeftRows
                                      << " left rows, " << c.RightRows << " right rows"
                                      << (untilBothEnd ? ", until both end" : "");
      }
    }
  }
  SetMergeJoinPlacesByRanks(true);
}

}  // namespace
}  // namespace kuv
