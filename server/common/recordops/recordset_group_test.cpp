#include "server/common/recordops/recordset_group.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "platform/values/number_format.h"

#include "server/common/recordops/recordops_test_util.h"
#include "server/common/recordops/recordset_filter.h"
#include "server/common/recordops/saved_data.h"

namespace kuv {
namespace {

using test::Column;
using test::TFieldColumn;
using test::Table;
using test::Texts;

std::unique_ptr<TkuvRecordset> Sales() {
  return Table({{"A", 'A', 5}, {"B", 'A', 5}, {"Q", 'N', 8}, {"P", 'N', 8, 2}, {"S", 'A', 8}},
               {{"y", "b1", 5, 1.5, "s"},
                {"x", "b2", 1, Variant(), "t"},
                {"x", "b1", 2, -2.0, "t"},
                {"y", "b1", Variant(), 4.0, "s"},
                {"x", "b1", 4, 0.5, Variant()}});
}

std::unique_ptr<TkuvRecordset> GroupOf(TkuvRecordset& source, std::vector<std::string> columns) {
  TGroupOptions options;
  options.Columns = std::move(columns);
  return Group(source, options);
}

TEST(RecordsetGroup, AggregatesByCase) {
  struct TCase {
    std::vector<std::string> Columns;
    const char* Field;
    Texts Values;
  } cases[] = {
      {{"A", "SUM(Q) as T"}, "T", {"7", "5"}},
      {{"A", "SUM(Q) as T"}, "A", {"x", "y"}},
      {{"A", "min(P) as MI"}, "MI", {"-2", "1.5"}},
      {{"A", "MAX(P) as MA"}, "MA", {"0.5", "4"}},
      {{"A", "AVG(P) as AV"}, "AV", {"-0.75", "2.75"}},
      {{"A", "COUNT(P) as C"}, "C", {"2", "2"}},  // nulls are not counted
      {{"A", "COUNT(Q) as C"}, "C", {"3", "1"}},
      {{"A", "FIRST(B) as F"}, "F", {"b2", "b1"}},
      {{"A", "LAST(Q) as L"}, "L", {"4", "5"}},
      {{"A", "NULLDUP(S) as N"}, "N", {"t", "s"}},  // one text (and nulls) in each group
      {{"A", "NULLDUP(B) as N"}, "N", {"-", "b1"}},
      {{"A", "MIN(B) as M"}, "M", {"b1", "b1"}},
      {{"A", "MAX(B) as M"}, "M", {"b2", "b1"}},
      {{"A", "RANK(Q) as R"}, "R", {"1", "5"}},
      {{"A", "B", "SUM(Q) as T"}, "T", {"6", "1", "5"}},
      {{"B", "A", "COUNT(A) as C"}, "C", {"2", "2", "1"}},
      {{"A", "COUNT(S) as C"}, "C", {"2", "2"}},
      // Distinct values in the order they come, nulls left out.
      {{"A", "LIST(B) as L"}, "L", {"b2,b1", "b1"}},
      {{"A", "list(Q) as L"}, "L", {"1,2,4", "5"}},
      {{"A", "List(P) as L"}, "L", {"-2,0.5", "1.5,4"}},
  };
  for (const TCase& c : cases) {
    auto sales = Sales();
    auto grouped = GroupOf(*sales, c.Columns);
    EXPECT_EQ(Column(*grouped, c.Field), c.Values) << c.Columns[1];
  }
}

TEST(RecordsetGroup, ResultSchemaAndSourceOrder) {
  auto sales = Sales();
  auto grouped = GroupOf(*sales, {"A", "SUM(Q) as T", "MAX(P)"});
  ASSERT_EQ(grouped->FieldCount(), 3);
  EXPECT_EQ(grouped->FieldDef(1).Name(), "T");
  EXPECT_EQ(grouped->FieldDef(1).DataType(), 'N');
  EXPECT_EQ(grouped->FieldDef(2).Name(), "P");
  EXPECT_EQ(grouped->FieldDef(2).Decimals(), 2);
  // A list is a text whatever it lists.
  grouped = GroupOf(*sales, {"A", "LIST(P) as L"});
  EXPECT_EQ(grouped->FieldDef(1).DataType(), 'A');
  EXPECT_EQ(grouped->FieldDef(1).Decimals(), 0);
  // The source keeps its order.
  EXPECT_EQ(Column(*sales, "A"), (Texts{"y", "x", "x", "y", "x"}));
}

TEST(RecordsetGroup, NegativeMaxNegativeMin) {
  auto rows = Table({{"K", 'N', 8}, {"V", 'N', 8}}, {{1, 4}, {1, -2}, {2, -7}, {2, -3}});
  auto grouped = GroupOf(*rows, {"K", "MIN(V) as MI", "MAX(V) as MA"});
  EXPECT_EQ(Column(*grouped, "MI"), (Texts{"-2", "-7"}));
  EXPECT_EQ(Column(*grouped, "MA"), (Texts{"4", "-3"}));
}

TEST(RecordsetGroup, NullKeysFormTheFirstGroup) {
  auto rows = Table({{"K", 'N', 8}, {"V", 'N', 8}}, {{2, 1}, {Variant(), 2}, {1, 3}, {Variant(), 4}});
  auto grouped = GroupOf(*rows, {"K", "SUM(V) as S"});
  EXPECT_EQ(Column(*grouped, "K"), (Texts{"-", "1", "2"}));
  EXPECT_EQ(Column(*grouped, "S"), (Texts{"6", "3", "1"}));
}

TEST(RecordsetGroup, Errors) {
  auto sales = Sales();
  auto message = [&](std::vector<std::string> columns) {
    try {
      GroupOf(*sales, std::move(columns));
    } catch (const EkuvRecordsetError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(message({"A", "SUM(B)"}), "Aggregate operations not allowed on non-numeric l_fields: B");
  EXPECT_EQ(message({"NOPE", "SUM(Q)"}), "Field not found in group()");
  EXPECT_EQ(Column(*sales, "A"), (Texts{"y", "x", "x", "y", "x"}));
}

TEST(RecordsetGroup, EmptySourceGivesAnEmptyResultWithItsSchema) {
  auto empty = test::MakeRecordset({{"A", 'A', 5}, {"Q", 'N', 8}});
  auto grouped = GroupOf(*empty, {"A", "SUM(Q) as T"});
  EXPECT_EQ(grouped->RecordCount(), 0);
  EXPECT_EQ(grouped->FieldCount(), 2);
}

TEST(RecordsetGroup, LevelRowsAndLevelColumn) {
  auto sales = Sales();
  TGroupOptions options;
  options.Columns = {"A", "B", "SUM(Q) as T"};
  options.LevelRows = true;
  auto grouped = Group(*sales, options);
  // After each group, a row per level from the last key down to the first
  // key that changed, carrying the finished group's keys up to that level.
  EXPECT_EQ(Column(*grouped, "_LEVEL"), (Texts{"2", "1", "2", "1", "0", "2", "1", "0"}));
  EXPECT_EQ(Column(*grouped, "A"), (Texts{"x", "x", "x", "x", "x", "y", "y", "y"}));
  EXPECT_EQ(Column(*grouped, "B"), (Texts{"b1", "b1", "b2", "b2", "-", "b1", "b1", "-"}));
  EXPECT_EQ(Column(*grouped, "T"), (Texts{"6", "-", "1", "-", "-", "5", "-", "-"}));
  options.LevelRows = false;
  options.LevelColumn = true;
  grouped = Group(*sales, options);
  EXPECT_EQ(Column(*grouped, "_LEVEL"), (Texts{"2", "2", "2"}));
}

TEST(RecordsetGroup, PivotListsAndExpandedColumns) {
  auto sales = Sales();
  TGroupOptions options;
  options.Columns = {"A", "SUM(Q) as T"};
  options.RowFields = {"A"};
  options.PivotFields = {"B"};
  auto grouped = Group(*sales, options);
  EXPECT_EQ(Column(*grouped, "ARRAY_B"), (Texts{"\"b1\" \"b2\" ", "\"b1\" "}));
  EXPECT_EQ(Column(*grouped, "ARRAY_T"), (Texts{"\"6\" \"1\" ", "\"5\" "}));
  options.RowFields = {};
  options.PivotFields = {"B desc"};
  options.ExpandPivots = true;
  grouped = Group(*sales, options);
  EXPECT_EQ(Column(*grouped, "FIELD_T_b2"), (Texts{"1", "0"}));
  EXPECT_EQ(Column(*grouped, "FIELD_T_b1"), (Texts{"6", "5"}));
  EXPECT_EQ(grouped->FieldDef(grouped->FieldIndex("FIELD_T_b2")).GetCaption(), "b2");
  EXPECT_EQ(Column(*grouped, "ARRAY_T"), (Texts{"\"1\" \"6\" ", "\"0\" \"5\" "}));
  // A list's cells are lists too.
  options = {};
  options.Columns = {"A", "LIST(Q) as L"};
  options.RowFields = {"A"};
  options.PivotFields = {"B"};
  grouped = Group(*sales, options);
  EXPECT_EQ(Column(*grouped, "ARRAY_L"), (Texts{"\"2,4\" \"1\" ", "\"5\" "}));
}

TEST(RecordsetGroup, NullDupColumns) {
  auto sales = Sales();
  TGroupOptions options;
  options.Columns = {"A", "NULLDUP(S) as N"};
  options.NullDupColumns = true;
  auto grouped = Group(*sales, options);
  EXPECT_NE(grouped->FieldIndex("NULLDUP_N"), -1);
  EXPECT_EQ(Column(*grouped, "N"), (Texts{"t", "s"}));
}

TEST(RecordsetGroup, IgnoreFilterGroupsEveryRecord) {
  auto sales = Sales();
  SetFilter(*sales, "A = 'x'", true);
  TGroupOptions options;
  options.Columns = {"A", "COUNT(A) as C"};
  EXPECT_EQ(Column(*Group(*sales, options), "C"), (Texts{"3"}));
  options.IgnoreFilter = true;
  EXPECT_EQ(Column(*Group(*sales, options), "C"), (Texts{"3", "2"}));
  EXPECT_EQ(sales->RecordCount(), 3);
  ClearFilter(*sales);
  EXPECT_EQ(sales->RecordCount(), 5);
}

TEST(RecordsetGroup, CopyDetailsWithLevelColumnPlacesSubtotals) {
  auto rows = Table({{"A", 'A', 5}, {"Q", 'N', 8}, {"_LEVEL", 'N', 8}}, {{"y", 5}, {"x", 1}, {"x", 2}});
  TGroupOptions options;
  options.KeepSchema = true;
  options.Columns = {"A", "SUM(Q)"};
  options.CopyDetails = true;
  options.LevelColumn = true;
  auto grouped = Group(*rows, options);
  // Without level rows the level records carry only their level, and sort
  // after the details (nulls last).
  EXPECT_EQ(Column(*grouped, "A"), (Texts{"x", "x", "y", "-", "-", "-", "-"}));
  EXPECT_EQ(Column(*grouped, "_LEVEL"), (Texts{"-", "-", "-", "0", "0", "1", "1"}));
}

// The tree of groups over two keys: every group row comes right above its
// details and its inner groups, also for groups of a null key.
TEST(RecordsetGroup, TreeOfGroupsPutsEachGroupRowAboveItsDetails) {
  auto rows = Table({{"UF", 'A', 3}, {"CIDADE", 'A', 10}, {"V", 'N', 8}},
                    {{"SP", "Santos", 1}, {"RJ", "Niteroi", 2}, {"SP", "Campinas", 3}, {"SP", "Santos", 4},
                     {"SP", Variant(), 5}, {Variant(), "Bage", 6}});
  TGroupOptions options;
  options.KeepSchema = options.LevelRows = options.LevelColumn = options.CopyDetails = true;
  options.Columns = {"UF", "CIDADE"};
  auto grouped = Group(*rows, options);
  Texts order;
  Texts uf = Column(*grouped, "UF"), city = Column(*grouped, "CIDADE"), v = Column(*grouped, "V"),
        level = Column(*grouped, "_LEVEL");
  for (size_t i = 0; i < level.size(); ++i) order.push_back(level[i] + ":" + uf[i] + "/" + city[i] + "/" + v[i]);
  EXPECT_EQ(order, (Texts{"0:-/-/-", "1:-/Bage/-", "-:-/Bage/6",                                  //
                          "0:RJ/-/-", "1:RJ/Niteroi/-", "-:RJ/Niteroi/2",                         //
                          "0:SP/-/-", "1:SP/-/-", "-:SP/-/5", "1:SP/Campinas/-", "-:SP/Campinas/3",  //
                          "1:SP/Santos/-", "-:SP/Santos/1", "-:SP/Santos/4"}));
}

TEST(RecordsetGroup, DistinctInPlaceAndRestore) {
  auto sales = Sales();
  sales->Tags();
  Distinct(*sales, {"A", "B"});
  EXPECT_EQ(sales->FieldCount(), 5);
  EXPECT_EQ(Column(*sales, "A"), (Texts{"x", "x", "y"}));
  EXPECT_EQ(Column(*sales, "B"), (Texts{"b1", "b2", "b1"}));
  EXPECT_EQ(Column(*sales, "Q"), (Texts{"-", "-", "-"}));
  EXPECT_TRUE(HasSavedData(*sales));
  RestoreSavedData(*sales);
  EXPECT_EQ(sales->RecordCount(), 5);
  DistinctBy(*sales, false, {"B"});
  EXPECT_EQ(sales->FieldCount(), 1);
  sales->Reset();
  EXPECT_EQ(sales->FieldCount(), 5);
  EXPECT_EQ(sales->RecordCount(), 0);
  EXPECT_FALSE(HasSavedData(*sales));
}

}  // namespace
}  // namespace kuv

namespace kuv {
namespace {

// The hash pass and the sorted scan (taken with level rows, whose group
// records carry the highest level) give the same groups on random data, and
// the sums and counts a map computes.
TEST(RecordsetGroup, HashedAndSortedGroupingAgreeOnRandomData) {
  auto rows = test::MakeRecordset({{"K", 'N', 8}, {"T", 'A', 3}, {"V", 'N', 8, 2}});
  std::mt19937 random(17);
  std::map<std::pair<int, std::string>, std::pair<double, int>> expected;
  for (int i = 0; i < 4000; ++i) {
    int k = static_cast<int>(random() % 40);
    std::string t(1, static_cast<char>('a' + random() % 3));
    bool null = random() % 7 == 0;
    double v = static_cast<double>(random() % 1000) / 4;
    rows->AppendValues(std::vector<Variant>{k, t, null ? Variant() : Variant(v)});
    auto& [sum, count] = expected[{k, t}];
    if (!null) {
      sum += v;
      ++count;
    }
  }
  TGroupOptions options;
  options.Columns = {"K", "T", "SUM(V) as S", "COUNT(V) as C"};
  auto hashed = Group(*rows, options);
  options.LevelRows = true;
  auto sorted = Group(*rows, options);
  SetFilter(*sorted, "_LEVEL = 3", true);
  Texts want;
  for (auto& [key, value] : expected) {
    want.push_back(std::to_string(key.first) + key.second + ":" + FloatToStr(value.first) + "/" + std::to_string(value.second));
  }
  for (TkuvRecordset* grouped : {hashed.get(), sorted.get()}) {
    Texts got;
    for (grouped->First(); !grouped->Eof(); grouped->Next()) {
      got.push_back(grouped->GetValue("K").ToString() + grouped->GetValue("T").ToString() + ":" +
                    FloatToStr(grouped->GetValue("S").ToDouble()) + "/" + grouped->GetValue("C").ToString());
    }
    EXPECT_EQ(got, want);
  }
}

// One numeric key puts the groups in the order of the numbers (a null
// first), the fractions and negative numbers in their places; a descendant
// recordset's own comparison still decides its order.
TEST(RecordsetGroup, OneNumericKeyGivesGroupsInNumberOrder) {
  auto rows = Table({{"K", 'N', 8, 2}, {"V", 'N', 8}},
                    {{3.0, 1}, {-1.5, 2}, {Variant(), 3}, {0.0, 4}, {2.25, 5}, {-1.5, 6}, {-20.0, 7}, {Variant(), 8}});
  auto grouped = GroupOf(*rows, {"K", "SUM(V) as S"});
  EXPECT_EQ(Column(*grouped, "K"), (Texts{"-", "-20", "-1.5", "0", "2.25", "3"}));
  EXPECT_EQ(Column(*grouped, "S"), (Texts{"11", "7", "8", "4", "5", "1"}));

  class TReversed : public TkuvRecordset {
   public:
    int32_t CompareKeys(const uint8_t* a, const uint8_t* b) override { return -TkuvRecordset::CompareKeys(a, b); }
  } reversed;
  reversed.SetFieldDefs(test::MakeSchema({{"K", 'N', 8}}));
  for (int k : {2, -4, 7, 2}) reversed.AppendValues(std::vector<Variant>{k});
  EXPECT_EQ(Column(*GroupOf(reversed, {"K"}), "K"), (Texts{"7", "2", "-4"}));
}

// The groups of the hash pass and of the sorted scan (taken with level rows,
// whose group records carry the highest level), each record as its fields'
// texts joined by "|".
std::pair<Texts, Texts> BothPaths(TkuvRecordset& rows, const std::vector<std::string>& columns,
                                  const std::vector<std::string>& fields) {
  auto texts = [&](TkuvRecordset& grouped) {
    Texts got;
    for (grouped.First(); !grouped.Eof(); grouped.Next()) {
      std::string record;
      for (const std::string& field : fields) {
        Variant value = grouped.GetValue(field);
        record += (record.empty() ? "" : "|") + (value.IsEmpty() ? std::string("-") : value.ToString());
      }
      got.push_back(record);
    }
    return got;
  };
  TGroupOptions options;
  options.Columns = columns;
  Texts hashed = texts(*Group(rows, options));
  options.LevelRows = true;
  auto sorted = Group(rows, options);
  SetFilter(*sorted, "_LEVEL = " + std::to_string(columns.size() - 1), true);
  return {hashed, texts(*sorted)};
}

// Both ways of grouping give one answer: keys equal as the sort compares
// them (texts without case on their first Size characters, zero of either
// sign) form one group, named by its first record; NULLDUP is null for two
// different values in any group.
TEST(RecordsetGroup, HashedAndSortedGroupingGiveOneAnswer) {
  struct TCase {
    const char* Name;
    TFieldColumn Key;
    TFieldColumn Value;
    std::vector<std::vector<Variant>> Rows;
    std::vector<std::string> Columns;
    Texts Groups;  // K|the aggregate
  } cases[] = {
      {"case", {"K", 'A', 5}, {"V", 'N', 8}, {{"a", 1}, {"A", 2}, {"a", 3}, {"b", 4}, {"B", 5}},
       {"K", "SUM(V) as A"}, {"a|6", "b|9"}},
      {"size", {"K", 'A', 3}, {"V", 'N', 8}, {{"abcd", 1}, {"ABCE", 2}, {"abd", 3}},
       {"K", "SUM(V) as A"}, {"abcd|3", "abd|3"}},
      {"zero", {"K", 'N', 8, 2}, {"V", 'N', 8}, {{0.0, 1}, {-0.0, 2}, {0.0, 3}, {1.5, 4}},
       {"K", "SUM(V) as A"}, {"0|6", "1.5|4"}},
      {"nulldup texts", {"K", 'A', 5}, {"V", 'A', 5},
       {{"x", "s"}, {"x", "s"}, {"y", "s"}, {"y", "t"}, {"z", Variant()}, {"z", "u"}},
       {"K", "NULLDUP(V) as A"}, {"x|s", "y|-", "z|u"}},
      {"nulldup numbers", {"K", 'A', 5}, {"V", 'N', 8}, {{"x", 0}, {"x", 5}, {"y", 0}, {"y", 0}, {"z", 5}, {"z", 0}},
       {"K", "NULLDUP(V) as A"}, {"x|-", "y|0", "z|-"}},
      // Texts compare byte for byte; one holding the separator stays one.
      {"list", {"K", 'A', 5}, {"V", 'A', 5},
       {{"x", "a,b"}, {"x", "c"}, {"x", "a,b"}, {"y", Variant()}, {"z", "c"}, {"Z", "C"}, {"z", "c"}},
       {"K", "LIST(V) as A"}, {"x|a,b,c", "y|-", "z|c,C"}},
  };
  for (const TCase& c : cases) {
    auto rows = Table({c.Key, c.Value}, c.Rows);
    auto [hashed, sorted] = BothPaths(*rows, c.Columns, {"K", "A"});
    EXPECT_EQ(hashed, c.Groups) << c.Name;
    EXPECT_EQ(sorted, c.Groups) << c.Name;
  }
}

// One numeric key and aggregates of numbers are grouped from the records'
// stored bytes: the same groups and values as the sorted scan, whatever the
// key's type and place (after texts of any length, or last), with null keys
// and values, zero of either sign and negative numbers.
// Sums of integers past what 32 bits hold, on every way of grouping: hashed
// by a text key, by one numeric key, sorted for level rows, and spread over
// expanded pivot columns.
TEST(RecordsetGroup, IntegerSumsPastThirtyTwoBits) {
  auto rows = Table({{"A", 'A', 5}, {"K", 'N', 8}, {"Q", 'N', 8}},
                    {{"x", 1, 2000000000}, {"y", 2, 7}, {"x", 1, 2000000000}, {"x", 1, 2000000000}});
  for (const char* key : {"A", "K"}) {
    auto [hashed, sorted] = BothPaths(*rows, {key, "SUM(Q) as T"}, {"T"});
    EXPECT_EQ(hashed, (Texts{"6000000000", "7"})) << key;
    EXPECT_EQ(sorted, hashed) << key;
  }
  TGroupOptions options;
  options.Columns = {"A", "SUM(Q) as T"};
  options.PivotFields = {"K"};
  options.ExpandPivots = true;
  auto grouped = Group(*rows, options);
  EXPECT_EQ(Column(*grouped, "FIELD_T_1"), (Texts{"6000000000", "0"}));
}

TEST(RecordsetGroup, NumericKeysGroupAlikeOnEveryLayout) {
  struct TLayout {
    const char* Name;
    std::vector<TFieldColumn> Fields;
  } layouts[] = {
      {"integer key after a text", {{"T", 'A', 6}, {"K", 'N', 8}, {"V", 'N', 8, 2}, {"W", 'M', 8}}},
      {"fraction key", {{"K", 'N', 8, 2}, {"V", 'N', 8, 2}, {"T", 'A', 6}, {"W", 'M', 8}}},
      {"money key last", {{"V", 'N', 8, 2}, {"W", 'N', 8}, {"T", 'A', 6}, {"K", 'M', 8}}},
  };
  const std::vector<std::string> columns = {"K",           "SUM(V) as S",  "MIN(V) as MI",  "MAX(W) as MA", "AVG(V) as AV",
                                            "COUNT(T) as C", "FIRST(V) as F", "LAST(W) as L", "NULLDUP(W) as ND"};
  const std::vector<std::string> fields = {"K", "S", "MI", "MA", "AV", "C", "F", "L", "ND"};
  std::mt19937 random(29);
  auto maybeNull = [&](Variant value) { return random() % 5 == 0 ? Variant() : value; };
  for (const TLayout& layout : layouts) {
    auto defs = std::make_unique<TKUVSymbolDefs>();
    for (const TFieldColumn& field : layout.Fields) {
      TKUVSymbolDef& def = defs->AddSymbol(field.Name);
      def.SetDataType(field.Letter);
      def.SetSize(field.Size);
      def.SetDecimals(field.Decimals);
    }
    TkuvRecordset rows;
    rows.SetFieldDefs(std::move(defs));
    bool integerKey = layout.Fields[1].Name[0] == 'K';
    for (int i = 0; i < 600; ++i) {
      std::vector<Variant> row;
      for (const TFieldColumn& field : layout.Fields) {
        int n = static_cast<int>(random() % 9) - 4;
        switch (field.Name[0]) {
          case 'K':
            if (integerKey) row.push_back(maybeNull(n));
            else row.push_back(maybeNull(n == 0 && random() % 2 ? -0.0 : n / 4.0));
            break;
          case 'T': row.push_back(maybeNull(std::string(random() % 6, 'a'))); break;
          default: row.push_back(maybeNull(static_cast<double>(random() % 1000) / 8 - 60)); break;
        }
      }
      rows.AppendValues(row);
    }
    auto [hashed, sorted] = BothPaths(rows, columns, fields);
    EXPECT_GT(hashed.size(), 5u) << layout.Name;
    EXPECT_EQ(hashed, sorted) << layout.Name;
  }
}

// Many groups (the pass makes room for them after a sample of the records)
// come out whole and in number order, each with its sum and count.
TEST(RecordsetGroup, ManyNumericGroupsFromALargeSource) {
  auto rows = test::MakeRecordset({{"K", 'N', 8}, {"V", 'N', 8}});
  std::map<int, std::pair<int64_t, int>> expected;
  for (int i = 0; i < 90000; ++i) {
    int k = static_cast<int>(int64_t{i} * 7919 % 70000) - 35000;
    rows->AppendValues(std::vector<Variant>{k, i % 13});
    expected[k].first += i % 13;
    ++expected[k].second;
  }
  auto grouped = GroupOf(*rows, {"K", "SUM(V) as S", "COUNT(V) as C"});
  ASSERT_EQ(grouped->RecordCount(), static_cast<int32_t>(expected.size()));
  auto want = expected.begin();
  for (grouped->First(); !grouped->Eof(); grouped->Next(), ++want) {
    ASSERT_EQ(grouped->GetValue("K").ToInt(), want->first);
    ASSERT_EQ(grouped->GetValue("S").ToDouble(), static_cast<double>(want->second.first)) << want->first;
    ASSERT_EQ(grouped->GetValue("C").ToInt(), want->second.second) << want->first;
  }
}

// Records read a run at a time (no field read is null in the run) and one
// by one (a run holding a null key or value) group alike.
TEST(RecordsetGroup, NumericKeysGroupAlikeReadInRunsOrOneByOne) {
  auto rows = test::MakeRecordset({{"K", 'N', 8}, {"V", 'N', 8, 2}});
  for (int i = 0; i < 300; ++i) {
    rows->AppendValues(std::vector<Variant>{i == 130 ? Variant() : Variant(i * 37 % 11),
                                            i == 70 || i == 250 ? Variant() : Variant(i * 0.25)});
  }
  auto [hashed, sorted] = BothPaths(*rows, {"K", "SUM(V) as S", "COUNT(V) as C", "MIN(V) as M"}, {"K", "S", "C", "M"});
  EXPECT_EQ(hashed.size(), 12u);
  EXPECT_EQ(hashed, sorted);
}

// The stored bytes of a recordset's data, records in index order.
std::string StoredRecords(TkuvRecordset& recordset) {
  std::string bytes(static_cast<size_t>(recordset.Data().GetSize()), '\0');
  recordset.Data().SetPosition(0);
  recordset.Data().ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

// The rows grouped by one integer key through the path that lays its
// records out itself, and through the general one (a descendant recordset
// is grouped by its own comparison and the record writer): the two data
// streams are the same bytes, whatever the options and output fields.
TEST(RecordsetGroup, IntegerKeysWriteTheRecordsTheGeneralPathWrites) {
  class TDescendant : public TkuvRecordset {};
  const std::vector<TFieldColumn> fields = {{"K", 'N', 8}, {"I", 'N', 8}, {"V", 'N', 8, 2}, {"T", 'A', 4}};
  struct TCase {
    const char* Name;
    std::vector<int> Keys;  // 99 for a null key
    std::vector<std::string> Columns;
    bool KeepSchemaWithLevelAndNullDupColumns = false;
  } cases[] = {
      {"dense keys, every aggregate", {3, -2, 3, 99, 0, 7, -2, 3, 3},
       {"K", "SUM(I) as SI", "SUM(V) as S", "AVG(V) as A", "MIN(V) as MI", "MAX(I) as MA", "COUNT(T) as C",
        "FIRST(V) as F", "LAST(I) as L", "NULLDUP(V) as N", "AVG(I) as AI"}},
      {"schema kept, level column, nulldup texts", {5, 1, 5, 1, 99}, {"K", "SUM(V)", "NULLDUP(I)"}, true},
      {"keys too far apart for a range", {1, 2, 2000000000, -2000000000, 1, 2000000000},
       {"K", "COUNT(V) as C", "SUM(V) as S"}},
  };
  for (const TCase& c : cases) {
    TGroupOptions options;
    options.Columns = c.Columns;
    options.KeepSchema = options.LevelColumn = options.NullDupColumns = c.KeepSchemaWithLevelAndNullDupColumns;
    TkuvRecordset rows;
    TDescendant descendant;
    for (TkuvRecordset* table : std::initializer_list<TkuvRecordset*>{&rows, &descendant}) {
      table->SetFieldDefs(test::MakeSchema({fields[0], fields[1], fields[2], fields[3]}));
      for (size_t i = 0; i < c.Keys.size(); ++i) {
        auto n = static_cast<int>(i);
        table->AppendValues(std::vector<Variant>{c.Keys[i] == 99 ? Variant() : Variant(c.Keys[i]), n % 3 ? Variant(n) : Variant(),
                                                 n * 1.25 - 3, n % 2 ? "ab" : "c"});
      }
    }
    auto fast = Group(rows, options);
    auto general = Group(descendant, options);
    ASSERT_GT(fast->RecordCount(), 1) << c.Name;
    EXPECT_EQ(StoredRecords(*fast), StoredRecords(*general)) << c.Name;
    EXPECT_EQ(Column(*fast, "K"), Column(*general, "K")) << c.Name;
  }
}

// Integer keys found by their place in a range that widens on either side,
// and keys that then spread too far (the groups found move to the hash
// table mid-pass): every group once, in number order, with its sum.
TEST(RecordsetGroup, IntegerKeysInAWideningRangeAndBeyondIt) {
  auto rows = test::MakeRecordset({{"K", 'N', 8}, {"V", 'N', 8}});
  std::map<int, int64_t> expected;
  auto add = [&](int k, int v) {
    rows->AppendValues(std::vector<Variant>{k, v});
    expected[k] += v;
  };
  for (int i = 0; i < 20000; ++i) add(10000 - i, 1);  // the range grows downwards
  for (int i = 0; i < 20000; ++i) add(i * 3, 2);       // then upwards
  add(INT32_MAX, 5);                                  // then too far for any range
  add(INT32_MIN, 6);
  for (int i = 0; i < 1000; ++i) add(i * 1000003 % 70000 - 20000, 3);
  auto grouped = GroupOf(*rows, {"K", "SUM(V) as S"});
  ASSERT_EQ(grouped->RecordCount(), static_cast<int32_t>(expected.size()));
  auto want = expected.begin();
  for (grouped->First(); !grouped->Eof(); grouped->Next(), ++want) {
    ASSERT_EQ(grouped->GetValue("K").ToInt(), want->first);
    ASSERT_EQ(grouped->GetValue("S").ToDouble(), static_cast<double>(want->second)) << want->first;
  }
}

// A record larger than the data window gives in one piece is read whole
// while grouping from stored bytes.
TEST(RecordsetGroup, NumericKeysOfRecordsLargerThanAReadSpan) {
  auto rows = test::MakeRecordset({{"A", 'A', 60000}, {"B", 'A', 60000}, {"C", 'A', 60000}, {"D", 'A', 60000},
                                   {"E", 'A', 60000}, {"F", 'A', 60000}, {"G", 'A', 60000}, {"H", 'A', 60000},
                                   {"I", 'A', 60000}, {"K", 'N', 8}, {"V", 'N', 8}});
  std::string big(59000, 'x');
  for (int k : {2, 1, 2}) {
    std::vector<Variant> row(9, Variant(big));
    row.push_back(k);
    row.push_back(k * 10);
    rows->AppendValues(row);
  }
  auto [hashed, sorted] = BothPaths(*rows, {"K", "SUM(V) as S", "COUNT(I) as C"}, {"K", "S", "C"});
  EXPECT_EQ(hashed, (Texts{"1|10|1", "2|40|2"}));
  EXPECT_EQ(sorted, hashed);
}

// A row field's values that differ only in case fall in one group and in
// one pivot list, as the keys do.
TEST(RecordsetGroup, PivotRowsFollowTheGroupKeys) {
  auto rows = Table({{"A", 'A', 5}, {"B", 'A', 5}, {"Q", 'N', 8}}, {{"x", "b1", 1}, {"X", "b2", 2}, {"x", "b1", 4}});
  TGroupOptions options;
  options.Columns = {"A", "SUM(Q) as T"};
  options.RowFields = {"A"};
  options.PivotFields = {"B"};
  auto grouped = Group(*rows, options);
  EXPECT_EQ(Column(*grouped, "A"), (Texts{"x"}));
  EXPECT_EQ(Column(*grouped, "ARRAY_B"), (Texts{"\"b1\" \"b2\" "}));
  EXPECT_EQ(Column(*grouped, "ARRAY_T"), (Texts{"\"5\" \"2\" "}));
}

// FIRST and LAST see the bytes of nested recordsets (which, unlike blobs and
// memos, do not make the grouping read long fields with the records),
// whether or not the source reads them with the records.
TEST(RecordsetGroup, FirstAndLastOfNestedRecordFields) {
  for (bool eager : {false, true}) {
    auto rows = Table({{"K", 'N', 8}, {"R", 'R', 8}, {"M", 'R'}}, {{1, "r1", "m1"}, {1, "r2", "m2"}, {2, "r3", "m3"}});
    rows->SetEagerBlobs(eager);
    auto [hashed, sorted] = BothPaths(*rows, {"K", "LAST(R) as LR", "FIRST(M) as FM"}, {"K", "LR", "FM"});
    EXPECT_EQ(hashed, (Texts{"1|r2|m1", "2|r3|m3"})) << eager;
    EXPECT_EQ(sorted, hashed) << eager;
  }
}

// Grouping in place takes the result over whole: with copied details the
// source's tags come with it; restoring leaves them.
TEST(RecordsetGroup, GroupInPlaceWithDetailsKeepsTheTags) {
  auto sales = Sales();
  sales->Tags().SetTag("ORIGEM", "vendas");
  TGroupOptions options;
  options.KeepSchema = true;
  options.Columns = {"A", "SUM(Q)"};
  options.CopyDetails = true;
  GroupInPlace(*sales, options);
  EXPECT_EQ(sales->RecordCount(), 5);
  EXPECT_EQ(sales->Tags().GetTag("ORIGEM"), "vendas");
  RestoreSavedData(*sales);
  EXPECT_EQ(sales->Tags().GetTag("ORIGEM"), "vendas");
}

// A calculated key is computed for each record while grouping.
TEST(RecordsetGroup, CalculatedKeysAreComputed) {
  auto defs = test::MakeSchema({{"A", 'N', 8}, {"K", 'N', 8}});
  defs->GetItem(1).Expression = "A * 2";
  auto rows = std::make_unique<TkuvRecordset>();
  rows->SetFieldDefs(std::move(defs));
  for (int a : {3, 1, 3, 2}) rows->AppendValues(std::vector<Variant>{a, Variant()});
  TGroupOptions options;
  options.Columns = {"K", "COUNT(A) as C"};
  options.DropExpressions = true;
  auto grouped = Group(*rows, options);
  EXPECT_EQ(Column(*grouped, "K"), (Texts{"2", "4", "6"}));
  EXPECT_EQ(Column(*grouped, "C"), (Texts{"1", "1", "2"}));
}

// A source holding each combination of the keys once (a cube level) gives
// the groups and the order the hash table gives, whether its records already
// rise in key order (no sort), fall, lie in no order or tie on a text equal
// apart from case; each group keeps its own record's values.
TEST(RecordsetGroup, UniqueKeysGiveTheGroupsOfTheTable) {
  struct TCase {
    const char* Name;
    std::vector<std::vector<Variant>> Rows;  // K, N, V
    Texts Groups;                            // K N SUM(V)
  } cases[] = {
      {"rising", {{Variant(), 1, 1}, {"a", 1, 2}, {"a", 2, 3}, {"b", 1, 4}}, {"- 1 1", "a 1 2", "a 2 3", "b 1 4"}},
      {"falling", {{"b", 1, 4}, {"a", 2, 3}, {"a", 1, 2}, {Variant(), 1, 1}}, {"- 1 1", "a 1 2", "a 2 3", "b 1 4"}},
      {"no order", {{"a", 2, 3}, {Variant(), 1, 1}, {"b", 1, 4}, {"a", 1, 2}}, {"- 1 1", "a 1 2", "a 2 3", "b 1 4"}},
      {"case", {{"A", 2, 3}, {"a", 1, 2}, {"B", 1, 4}}, {"a 1 2", "A 2 3", "B 1 4"}},
      {"case rising", {{"a", 1, 2}, {"A", 2, 3}, {"B", 1, 4}}, {"a 1 2", "A 2 3", "B 1 4"}},
      {"one", {{"z", 7, 9}}, {"z 7 9"}},
      {"none", {}, {}},
  };
  for (const TCase& c : cases) {
    auto rows = Table({{"K", 'A', 5}, {"N", 'N', 8}, {"V", 'N', 8}}, c.Rows);
    TGroupOptions options;
    options.Columns = {"K", "N", "SUM(V) as S"};
    auto hashed = Group(*rows, options);
    options.UniqueKeys = true;
    auto unique = Group(*rows, options);
    EXPECT_EQ(test::Rows(*unique, {"K", "N", "S"}), c.Groups) << c.Name;
    EXPECT_EQ(test::Rows(*unique, {"K", "N", "S"}), test::Rows(*hashed, {"K", "N", "S"})) << c.Name;
    EXPECT_EQ(Column(*rows, "V").size(), c.Rows.size()) << c.Name;  // the source keeps its records
  }
}

}  // namespace
}  // namespace kuv
