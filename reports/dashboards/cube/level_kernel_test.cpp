#include "reports/dashboards/cube/level_kernel.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "reports/dashboards/cube/cube_test_util.h"
#include "reports/dashboards/cube/discrete_selection.h"
#include "server/common/recordops/recordset_group.h"
#include "server/common/recordops/recordset_locate.h"

namespace kuv {
namespace {

using test::Column;

// Every field of every visible row, as stored, with its null bit.
std::string Fingerprint(TkuvRecordset& level) {
  std::string bytes;
  for (level.First(); !level.Eof(); level.Next()) {
    for (int32_t f = 0; f < level.FieldCount(); ++f) {
      bytes += level.IsNull(f) ? "N" : "V" + level.FieldData(f);
      bytes += '|';
    }
    bytes += '\n';
  }
  return bytes;
}

// The kernel gives the records grouping gives for each set of dimensions:
// facts (with their aggregate functions) of whole numbers, whose sums are
// exact in doubles.
void ExpectGroupingsRecords(TkuvRecordset& source, const std::vector<std::vector<std::string>>& dimensionSets,
                            const std::vector<std::string>& facts, const std::vector<std::string>& functions) {
  for (const auto& dimensions : dimensionSets) {
    std::unique_ptr<TkuvRecordset> level = GroupLevel(source, dimensions, facts);
    TGroupOptions options;
    options.Columns = dimensions;
    for (size_t f = 0; f < facts.size(); ++f) options.Columns.push_back(functions[f] + "(" + facts[f] + ")");
    std::unique_ptr<TkuvRecordset> grouped = Group(source, options);
    ASSERT_EQ(level->RecordCount(), grouped->RecordCount());
    for (int32_t c = 0; c < grouped->FieldCount(); ++c) {
      const std::string& name = grouped->FieldDef(c).Name();
      EXPECT_EQ(Column(*level, name), Column(*grouped, name)) << name << " by " << dimensions.size();
    }
  }
}

// On the flat and the hashed way to the groups.
TEST(LevelKernel, EqualsGroupingOnRandomData) {
  auto source = test::MakeRecordset({{"K", 'N', 8}, {"D", 'D'}, {"R", 'N', 8, 2}, {"W", 'N', 8}, {"Z", 'N', 8},
                                     {"S", 'N', 8}, {"MI", 'N', 8}, {"MA", 'N', 8, 2}, {"F", 'N', 8}, {"L", 'N', 8},
                                     {"U", 'N', 8}, {"AV", 'N', 8}});
  std::mt19937 random(5);
  auto maybe = [&](Variant value) { return random() % 9 == 0 ? Variant::Null() : value; };
  for (int i = 0; i < 3000; ++i) {
    auto small = [&](int n) { return static_cast<int32_t>(random() % n) - n / 3; };
    source->AppendValues(std::vector<Variant>{
        maybe(small(10)), maybe(Variant::FromDate(40000 + small(30))), maybe(small(7) / 4.0),
        Variant(static_cast<int32_t>(random() % 1000000)), Variant(static_cast<int32_t>(random() % 1000000)),
        maybe(small(100)), maybe(small(100)), maybe(small(100) / 4.0), maybe(small(5)), maybe(small(5)),
        maybe(random() % 4 == 0 ? 1 : 2), maybe(small(50))});
  }
  std::vector<std::string> facts{"S", "MI", "MA", "F", "L", "U", "AV"};
  const uint8_t codes[] = {1, 3, 2, 6, 5, 0, 8};
  for (size_t f = 0; f < facts.size(); ++f) source->FieldDef(source->FieldIndex(facts[f])).MeasureKind = codes[f];
  ExpectGroupingsRecords(*source, {{}, {"K"}, {"D", "K"}, {"K", "D", "R"}, {"W", "Z"}, {"R", "W", "K"}}, facts,
                         {"SUM", "MIN", "MAX", "FIRST", "LAST", "NULLDUP", "AVG"});
}

// Dimensions of many values make more combinations than a table of them
// holds: the groups come from a hash table of the combinations, by their
// codes packed in a number while each code fits its share of 64 bits (W, Z
// and K), else by their codes' bytes (five dimensions leave 12 bits a code,
// W and Z have 5,000 values). Every combination comes twice, K taking three
// values beside each W.
TEST(LevelKernel, ManyValuesGroupThroughHashTables) {
  auto source = test::MakeRecordset(
      {{"W", 'N', 8}, {"Z", 'N', 8}, {"K", 'N', 8}, {"D", 'D'}, {"R", 'N', 8, 2}, {"S", 'N', 8}, {"F", 'N', 8}});
  for (int32_t w = 0; w < 5000; ++w) {
    for (int32_t k = 0; k < 3; ++k) {
      for (int32_t copy = 0; copy < 2; ++copy) {
        Variant key = w % 11 == 0 ? Variant::Null() : Variant(w * 197);
        source->AppendValues(std::vector<Variant>{key, (w * 7) % 5000 * 13, k, Variant::FromDate(40000 + w % 2),
                                                  (w % 3) / 4.0, w + k + copy, copy});
      }
    }
  }
  source->FieldDef(source->FieldIndex("S")).MeasureKind = 1;
  source->FieldDef(source->FieldIndex("F")).MeasureKind = 6;
  ExpectGroupingsRecords(*source, {{"W", "Z", "K"}, {"W", "Z", "D", "R", "K"}}, {"S", "F"}, {"SUM", "FIRST"});
}

// Texts are found by their stored bytes up to seven, by their equality keys
// beyond: texts that differ only in case, of every length, empty and null,
// group as grouping groups them, each group showing its first record's text.
// (By more dimensions a level shows the text its dimension met first.) Read
// where the records lie, and through the current record when a fact is
// calculated.
TEST(LevelKernel, TextsGroupAsGroupingGroupsThem) {
  const std::vector<Variant> texts{Variant("ba"),          Variant("Ba"),       Variant("BA"),       Variant(""),
                                   Variant("abcdefg"),     Variant("ABCDEFG"),  Variant("abcdefgh"), Variant("ABCDEFGH"),
                                   Variant("longer text"), Variant("LONGER TEXT"), Variant("b"),     Variant::Null()};
  for (const char* expression : {"", "S"}) {
    auto defs = test::MakeSchema({{"T", 'A', 12}, {"S", 'N', 8}, {"MI", 'N', 8}, {"AV", 'N', 8}});
    defs->GetItem(3).Expression = expression;
    auto source = std::make_unique<TkuvRecordset>();
    source->SetFieldDefs(std::move(defs));
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
      Variant fact = random() % 5 == 0 ? Variant::Null() : Variant(static_cast<int32_t>(random() % 100) - 30);
      source->AppendValues(std::vector<Variant>{texts[random() % texts.size()], fact, fact, fact});
    }
    std::vector<std::string> facts{"S", "MI", "AV"};
    const uint8_t codes[] = {1, 3, 8};
    for (size_t f = 0; f < facts.size(); ++f) source->FieldDef(source->FieldIndex(facts[f])).MeasureKind = codes[f];
    SCOPED_TRACE(expression);
    ExpectGroupingsRecords(*source, {{"T"}}, facts, {"SUM", "MIN", "AVG"});
  }
}

// A level's records are stored as records posted one by one with their
// values store them: null bits (those past the fields set too), texts,
// numbers, an average's hidden sum and count.
TEST(LevelKernel, RecordsAreStoredAsPostedRecords) {
  auto make = [] {
    auto source = test::MakeRecordset({{"T", 'A', 5}, {"N", 'N', 8}, {"S", 'N', 8, 2}, {"AV", 'N', 8}});
    source->FieldDef(2).MeasureKind = 1;
    source->FieldDef(3).MeasureKind = 8;
    return source;
  };
  auto source = make();
  std::mt19937 random(3);
  auto maybe = [&](Variant value) { return random() % 4 == 0 ? Variant::Null() : value; };
  for (int i = 0; i < 200; ++i) {
    source->AppendValues(std::vector<Variant>{maybe(Variant(std::string(1, static_cast<char>('a' + random() % 4)))),
                                              maybe(static_cast<int32_t>(random() % 3)), maybe(i / 4.0), maybe(i)});
  }
  const std::vector<std::string> dimensions{"T", "N"};
  const std::vector<std::string> facts{"S", "AV"};
  std::unique_ptr<TkuvRecordset> level = GroupLevel(*source, dimensions, facts);
  auto empty = make();
  std::unique_ptr<TkuvRecordset> posted = GroupLevel(*empty, dimensions, facts);
  for (level->First(); !level->Eof(); level->Next()) {
    posted->Append();
    for (int32_t f = 0; f < level->FieldCount(); ++f) {
      if (!level->IsNull(f)) posted->SetFieldRaw(f, level->FieldData(f));
    }
    posted->PostNew();
  }
  EXPECT_GT(level->RecordCount(), 10);
  EXPECT_EQ(level->SaveToString(), posted->SaveToString());
}

// Sums of integers past what 32 bits hold, from the base rows and from a
// cached level.
TEST(LevelKernel, IntegerSumsPastThirtyTwoBits) {
  auto cube = test::LoadedCube({{"T", 'A', 5}, {"Q", 'N', 8}}, {{"Q", 1}},
                               {{"a", 2000000000}, {"b", 2000000000}, {"a", 2000000000}});
  TkuvSlice slice(*cube);
  EXPECT_EQ(Column(*slice.Level({"T"}, true), "Q"), (test::Texts{"4000000000", "2000000000"}));
  EXPECT_EQ(Column(*slice.Level({}, true), "Q"), (test::Texts{"6000000000"}));
  TkuvSlice fromBase(*cube);
  EXPECT_EQ(Column(*fromBase.Level({}, true), "Q"), (test::Texts{"6000000000"}));
}

// 100,000 random rows: every level, on every path to it, holds the bytes of
// the level grouped from the base rows; sums and averages are those of exact
// decimals. Two cubes over the same rows: one of the facts that compose (a
// level groups from cached levels) and one with a fact of every code (every
// level groups from the base).
class CubeExactness : public ::testing::Test {
 protected:
  static constexpr int kRows = 100000;
  static void SetUpTestSuite() {
    std::mt19937 random(11);
    std::vector<std::vector<Variant>> rows;
    const char* texts[] = {"SP", "RJ", "", "MG", "ba", "Ba", "PR"};
    for (int i = 0; i < kRows; ++i) {
      int64_t cents = static_cast<int64_t>(random() % 2000001) - 1000000;
      Variant text = random() % 11 == 0 ? Variant::Null() : Variant(texts[random() % 7]);
      Variant date = random() % 13 == 0 ? Variant::Null() : Variant::FromDate(44000 + static_cast<int>(random() % 40));
      auto integer = static_cast<int32_t>(random() % 12);
      Variant money = static_cast<double>(cents) / 100.0;
      Variant number = static_cast<double>(random() % 1000) / 8.0;
      Variant ranked = static_cast<double>(random() % 1000) / 8.0;
      rows.push_back({text, date, integer, money, money, number, number, random() % 5 == 0 ? Variant::Null() : money,
                      number, number, Variant(texts[random() % 3]), ranked, ranked});
      if (text.IsNull() || text.ToString() != "SP") continue;
      sp_cents_[integer] += cents;
      ++sp_counts_[integer];
    }
    std::initializer_list<test::TFieldColumn> fields{{"T", 'A', 5},        {"D", 'D'},          {"I", 'N', 8},
                                                  {"S", 'N', 15, 2},    {"A", 'N', 15, 2},   {"MA", 'N', 8, 3},
                                                  {"MI", 'N', 8, 3},    {"AN", 'N', 15, 2},  {"FI", 'N', 8, 3},
                                                  {"LA", 'N', 8, 3},    {"LI", 'A', 5},          {"RK", 'N', 8, 3},
                                                  {"DR", 'N', 8, 3}};
    composing_ = test::LoadedCube(fields, {{"S", 1}, {"A", 8}, {"MA", 2}, {"MI", 3}}, rows).release();
    every_code_ = test::LoadedCube(fields, {{"S", 1}, {"A", 8}, {"MA", 2}, {"MI", 3}, {"AN", 0}, {"FI", 6}, {"LA", 5},
                                            {"LI", 9}, {"RK", 4}, {"DR", 7}},
                                   rows)
                      .release();
    // RANK and DRANK codes beside the facts that compose.
    ranked_ = test::LoadedCube(fields, {{"S", 1}, {"A", 8}, {"MA", 2}, {"RK", 4}, {"DR", 7}}, rows).release();
  }
  static void TearDownTestSuite() {
    delete composing_;
    delete every_code_;
    delete ranked_;
  }

  static TkuvCube* composing_;
  static TkuvCube* every_code_;
  static TkuvCube* ranked_;
  static std::map<int32_t, int64_t> sp_cents_;
  static std::map<int32_t, int64_t> sp_counts_;
};

TkuvCube* CubeExactness::composing_ = nullptr;
TkuvCube* CubeExactness::every_code_ = nullptr;
TkuvCube* CubeExactness::ranked_ = nullptr;
std::map<int32_t, int64_t> CubeExactness::sp_cents_;
std::map<int32_t, int64_t> CubeExactness::sp_counts_;

using TLevelList = std::vector<std::vector<std::string>>;
// Coarse to fine: each grouped from the base rows.
const TLevelList kCoarseFirst{{}, {"I"}, {"D"}, {"T"}, {"D", "I"}, {"T", "I"}, {"T", "D"}, {"T", "D", "I"}};
// Fine to coarse: each from the smallest cached level that holds it.
const TLevelList kFineFirst{{"T", "D", "I"}, {"T", "D"}, {"T", "I"}, {"D", "I"}, {"T"}, {"D"}, {"I"}, {}};
// Singles before pairs: the pairs from the finest level, the total from a single.
const TLevelList kSinglesFirst{{"T", "D", "I"}, {"I"}, {"D"}, {"T"}, {}, {"T", "D"}, {"T", "I"}, {"D", "I"}};

std::unique_ptr<TkuvCubeFilter> TextFilter() {
  auto selection = std::make_unique<TkuvDiscreteSelection>("T");
  // "SP", "MG" and the empty text (keys from the load order).
  for (const char* key : {"0", "8", "12"}) selection->AddText(key);
  auto filter = std::make_unique<TkuvCubeFilter>();
  filter->Add(std::move(selection));
  return filter;
}

// The fingerprints of the levels asked in order, by their field lists.
std::map<std::vector<std::string>, std::string> Levels(TkuvSlice& slice, const TLevelList& order) {
  std::map<std::vector<std::string>, std::string> prints;
  for (const auto& fields : order) prints[fields] = Fingerprint(*slice.Level(fields, true));
  return prints;
}

void ExpectEveryPathAlike(TkuvCube& cube) {
  TkuvSlice reference(cube);
  auto expected = Levels(reference, kCoarseFirst);
  for (const TLevelList* order : {&kFineFirst, &kSinglesFirst}) {
    TkuvSlice composed(cube);
    EXPECT_EQ(Levels(composed, *order), expected);
  }
  auto filter = TextFilter();
  TkuvSlice filteredReference(cube);
  filteredReference.SetFilter(filter.get());
  auto expectedFiltered = Levels(filteredReference, kCoarseFirst);
  // Cached, then filtered: the levels with T filtered in place, the others
  // grouped again from the filtered rows.
  TkuvSlice cached(cube);
  Levels(cached, kFineFirst);
  cached.SetFilter(filter.get());
  EXPECT_EQ(Levels(cached, kFineFirst), expectedFiltered);
  cached.SetFilter(nullptr);
  EXPECT_EQ(Levels(cached, kSinglesFirst), expected);
}

TEST_F(CubeExactness, EveryPathOfComposingFactsGivesTheLevelOfTheBaseRows) { ExpectEveryPathAlike(*composing_); }

TEST_F(CubeExactness, EveryPathOfEveryCodeGivesTheLevelOfTheBaseRows) { ExpectEveryPathAlike(*every_code_); }

TEST_F(CubeExactness, EveryPathOfRankCodesGivesTheLevelOfTheBaseRows) { ExpectEveryPathAlike(*ranked_); }

TEST_F(CubeExactness, SumsAndAveragesAreThoseOfExactDecimals) {
  for (TkuvCube* cube : {composing_, every_code_, ranked_}) {
    TkuvSlice slice(*cube);
    slice.Level({"T", "D", "I"}, true);
    TkuvLevel* level = slice.Level({"T", "I"}, true);
    for (const auto& [integer, cents] : sp_cents_) {
      ASSERT_TRUE(Locate(*level, {"T", "I"}, {Variant(0), Variant(integer)}));
      EXPECT_EQ(level->GetValue("S").ToDouble(), static_cast<double>(cents) / 100.0) << integer;
      double count = static_cast<double>(sp_counts_[integer]);
      EXPECT_EQ(level->GetValue("A").ToDouble(), static_cast<double>(cents) / (100.0 * count)) << integer;
    }
  }
}

}  // namespace
}  // namespace kuv
