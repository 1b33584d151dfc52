#include "server/common/recordops/recordset_locate.h"

#include <gtest/gtest.h>

#include <random>

#include "server/common/recordops/recordops_test_util.h"
#include "server/common/recordops/recordset_filter.h"
#include "server/common/recordops/recordset_index.h"
#include "server/common/recordops/recordset_ops.h"

namespace kuv {
namespace {

using test::Table;

std::unique_ptr<TkuvRecordset> LocateItems() {
  return Table({{"ID", 'A', 4}, {"G", 'N', 8}, {"T", 'A', 5}, {"D", 'D'}, {"L", 'A'}},
               {{"r0", 1, "abc", Variant::FromDate(40000), "long"},
                {"r1", 2, "Abc", Variant(), Variant()},
                {"r2", 1, "abc", Variant::FromDate(40001), Variant()},
                {"r3", Variant(), "abcde", Variant::FromDate(40000), Variant()}});
}

std::string Found(TkuvRecordset& items, const std::vector<std::string>& names, const std::vector<Variant>& values,
                  bool useIndex) {
  if (!Locate(items, names, values, -1, useIndex)) return "none";
  return items.GetValue("ID").ToString();
}

TEST(RecordsetLocate, FindsTheFirstMatchByIndexAndByScan) {
  struct TCase {
    std::vector<std::string> Names;
    std::vector<Variant> Values;
    const char* Id;
  } cases[] = {
      {{"G", "T"}, {1, "abc"}, "r0"},
      {{"T", "G"}, {"abc", 1}, "r0"},
      {{"T"}, {"Abc"}, "r1"},        // case counts
      {{"T"}, {"abc "}, "none"},     // trailing characters count
      {{"T"}, {"abcdefg"}, "r3"},    // up to the Size
      {{"G"}, {Variant()}, "r3"},    // a null finds a null
      {{"G"}, {Variant::Null()}, "r3"},
      {{"D", "G"}, {Variant::FromDate(40001), 1}, "r2"},
      {{"G"}, {"2"}, "r1"},
      {{"G"}, {7}, "none"},
  };
  for (bool useIndex : {true, false}) {
    for (const TCase& c : cases) {
      auto items = LocateItems();
      EXPECT_EQ(Found(*items, c.Names, c.Values, useIndex), c.Id) << c.Names[0] << useIndex;
    }
  }
}

TEST(RecordsetLocate, NotFoundLeavesCurrentThroughAnIndexAndEndsAScan) {
  auto items = LocateItems();
  items->GoTo(2);
  EXPECT_FALSE(Locate(*items, {"G"}, {9}));
  EXPECT_EQ(items->Current(), 2);
  EXPECT_FALSE(Locate(*items, {"G"}, {9}, -1, false));
  EXPECT_EQ(items->Current(), 4);
  EXPECT_TRUE(items->Eof());
}

TEST(RecordsetLocate, KeyCountAndErrors) {
  auto items = LocateItems();
  EXPECT_TRUE(Locate(*items, {"G", "T"}, {2, "none"}, 1));
  EXPECT_EQ(items->GetValue("ID").ToString(), "r1");
  auto message = [&](const std::vector<std::string>& names, const std::vector<Variant>& values, bool useIndex) {
    try {
      Locate(*items, names, values, -1, useIndex);
    } catch (const EkuvRecordsetError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(message({"L"}, {"x"}, true), "Can not index a blob field.");
  EXPECT_EQ(message({"L"}, {"x"}, false), "Can not index a blob field.");
  EXPECT_EQ(message({"X"}, {"x"}, false), "Field X not found");
  EXPECT_EQ(message({"G", "T"}, {1}, false), "Search hash is not compatible with fields");
  EXPECT_EQ(message({"G"}, {"x"}, true), "Error trying to write field G at  to N");
  auto empty = test::MakeRecordset({{"G", 'N', 8}});
  EXPECT_FALSE(Locate(*empty, {"G"}, {1}));
}

// Blobs and nested recordsets of a Size keep their bytes whole and are keys:
// a locate and an index see their bytes whether or not long fields are read
// with the records.
TEST(RecordsetLocate, SizedBlobAndRecordFieldsAreKeys) {
  for (bool eager : {false, true}) {
    for (bool useIndex : {true, false}) {
      auto rows = Table({{"I", 'I', 8}, {"R", 'R', 8}, {"N", 'N', 8}}, {{"abc", "r1", 1}, {"xyz", "r2", 2}});
      rows->SetEagerBlobs(eager);
      EXPECT_TRUE(Locate(*rows, {"I"}, {"xyz"}, -1, useIndex)) << eager << useIndex;
      EXPECT_EQ(rows->GetValue("N").ToString(), "2");
      EXPECT_TRUE(Locate(*rows, {"N", "R"}, {1, "r1"}, -1, useIndex)) << eager << useIndex;
      EXPECT_EQ(rows->GetValue("I").ToString(), "abc");
      EXPECT_FALSE(Locate(*rows, {"I"}, {"xy"}, -1, useIndex));
    }
  }
}

TEST(RecordsetIndex, TemporaryIndexesGoWithAChangeOthersStay) {
  auto items = LocateItems();
  Locate(*items, {"G"}, {1});
  AddIndex(*items, {"T", "ID"}, false, false);
  EXPECT_EQ(Ops(*items).Indexes.size(), 2u);
  EXPECT_NE(FindIndex(*items, {"id", "t"}), nullptr);
  EXPECT_EQ(FindIndex(*items, {"ID"}), nullptr);
  items->AppendValues(std::vector<Variant>{"r4", 5, "new"});
  ASSERT_EQ(Ops(*items).Indexes.size(), 1u);
  TkuvRecordsetIndex& kept = *Ops(*items).Indexes[0];
  EXPECT_FALSE(kept.Temporary());
  EXPECT_EQ(kept.Count(), 4);  // as it was built
  RebuildIndexes(*items);
  EXPECT_EQ(kept.Count(), 5);
  EXPECT_EQ(&AddIndex(*items, {"ID", "T"}, true, false), &kept);
}

// An index enters the records a filter keeps, by their positions after it,
// and a calculated field by its computed values; it leaves the current
// record where it was.
TEST(RecordsetIndex, EntersFilteredRecordsAndCalculatedValues) {
  auto defs = test::MakeSchema({{"A", 'N', 8}, {"C", 'N', 8}});
  defs->GetItem(1).Expression = "A * 2";
  auto rows = std::make_unique<TkuvRecordset>();
  rows->SetFieldDefs(std::move(defs));
  for (int32_t a : {5, 1, 3, 1, 4}) rows->AppendValues(std::vector<Variant>{a});
  TkuvRecordset& filtered = *rows;
  Filter(filtered, true, [&](Variant& result) { result = Variant(filtered.GetValue("A").ToInt() != 3); });
  for (const char* field : {"A", "C"}) {
    const int32_t factor = std::string(field) == "C" ? 2 : 1;
    filtered.GoTo(2);
    TkuvRecordsetIndex& index = AddIndex(filtered, {field}, true, true);
    EXPECT_EQ(filtered.Current(), 2) << field;
    for (auto [a, at] : std::vector<std::pair<int32_t, int32_t>>{{5, 0}, {1, 1}, {4, 3}, {3, -1}}) {
      std::string key;
      ValuesSearchKey(filtered, index.Layout().Parts, {Variant(a * factor)}, key);
      EXPECT_EQ(index.Lookup(key), at) << field << a;
    }
  }
}

// Index lookups and scans agree on random data.
TEST(RecordsetIndex, LookupsAgreeWithAScan) {
  auto rows = test::MakeRecordset({{"A", 'N', 8}, {"B", 'A', 3}, {"I", 'N', 8}});
  std::mt19937 random(11);
  auto randomB = [&]() -> Variant { return random() % 5 == 0 ? Variant() : Variant(std::string(1, 'a' + random() % 4)); };
  for (int i = 0; i < 3000; ++i) rows->AppendValues(std::vector<Variant>{int32_t(random() % 50), randomB(), i});
  for (int probe = 0; probe < 300; ++probe) {
    std::vector<Variant> values{int32_t(random() % 60), randomB()};
    bool byIndex = Locate(*rows, {"A", "B"}, values, -1, true);
    int32_t indexAt = rows->Current();
    bool byScan = Locate(*rows, {"A", "B"}, values, -1, false);
    ASSERT_EQ(byIndex, byScan);
    if (byScan) {
      ASSERT_EQ(indexAt, rows->Current());
    }
  }
}

}  // namespace
}  // namespace kuv
