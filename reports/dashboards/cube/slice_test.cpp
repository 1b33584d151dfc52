#include "reports/dashboards/cube/slice.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "reports/dashboards/cube/cube_test_util.h"
#include "reports/dashboards/cube/discrete_selection.h"
#include "server/common/recordops/recordset_locate.h"

namespace kuv {
namespace {

using test::Column;
using test::LoadedCube;
using test::Texts;

std::unique_ptr<TkuvCube> Sales() {
  return LoadedCube({{"A", 'A', 5}, {"B", 'N', 8}, {"C", 'N', 8}, {"V", 'N', 8, 2}, {"F", 'N', 8}},
                    {{"V", 1}, {"F", 6}},
                    {{"x", 2, 1, 10.0, 1}, {"x", 1, 1, 20.0, 2}, {"y", 1, 2, 60.0, 3}, {"x", 1, 2, 5.0, 4}});
}

std::unique_ptr<TkuvCubeFilter> FilterOn(const std::string& field, std::vector<std::string> texts) {
  auto selection = std::make_unique<TkuvDiscreteSelection>(field);
  for (const std::string& text : texts) selection->AddText(text);
  auto filter = std::make_unique<TkuvCubeFilter>();
  filter->Add(std::move(selection));
  return filter;
}

// A fact bound to dimensions A and B: their level and any finer one keep its
// sums; a coarser level shows 0 (a running sum) or no value (a measure whose
// totals the cube must not add up).
TEST(Slice, ALevelBoundFactStandsOnlyWhereItsDimensionsAre) {
  for (const bool nullElsewhere : {false, true}) {
    auto cube = Sales();
    cube->Data().BoundFacts()["V"] = {{"A", "B"}, nullElsewhere};
    TkuvSlice slice(*cube);
    EXPECT_EQ(Column(*slice.Level({"A", "B", "C"}, true), "V").size(), 4u);
    Texts byAB = test::Rows(*slice.Level({"A", "B"}, true), {"B", "V"});
    std::sort(byAB.begin(), byAB.end());
    EXPECT_EQ(byAB, (Texts{"1 25", "1 60", "2 10"}));
    const std::string elsewhere = nullElsewhere ? "-" : "0";
    EXPECT_EQ(Column(*slice.Level({"A"}, true), "V"), (Texts{elsewhere, elsewhere}));
    EXPECT_EQ(Column(*slice.Level({}, true), "V"), (Texts{elsewhere}));
    EXPECT_EQ(Column(*slice.Level({"A"}, true), "F"), (Texts{"1", "3"})) << "unbound facts keep theirs";
  }
}

TEST(Slice, NoFieldsGiveTheGrandTotal) {
  auto cube = Sales();
  TkuvSlice slice(*cube);
  TkuvLevel* total = slice.Level({}, true);
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(total->RecordCount(), 1);
  EXPECT_EQ(Column(*total, "V"), (Texts{"95"}));
  EXPECT_EQ(Column(*total, "F"), (Texts{"1"}));  // FIRST, in load order
  EXPECT_EQ(slice.Level({"C"}, false), nullptr);
}

TEST(Slice, LevelsMatchTheirFieldsInAnyOrder) {
  auto cube = Sales();
  TkuvSlice slice(*cube);
  TkuvLevel* ab = slice.Level({"A", "B"}, true);
  EXPECT_EQ(slice.Level({"B", "A"}, true), ab);
  EXPECT_EQ(slice.LevelCount(), 2);
  // All the dimensions: a level of its own, whose rows never repeat.
  EXPECT_NE(slice.Level({"C", "A", "B"}, true), &slice.BaseLevel());
  // Positioned on its first row, with a hash index for look-ups.
  ASSERT_TRUE(Locate(*ab, {"B", "A"}, {Variant(1), Variant(0)}));
  EXPECT_EQ(ab->GetValue("V").ToDouble(), 25.0);
}

// A coarser level of composing facts is grouped from the smallest cached
// level that holds its fields: a change made there shows in it.
TEST(Slice, CoarserLevelsGroupFromTheSmallestCachedLevel) {
  auto cube = LoadedCube({{"A", 'A', 5}, {"B", 'N', 8}, {"C", 'N', 8}, {"V", 'N', 8, 2}}, {{"V", 1}},
                         {{"x", 1, 1, 1.0}, {"x", 1, 2, 2.0}, {"x", 2, 1, 4.0}});
  TkuvSlice slice(*cube);
  slice.Level({"A", "B", "C"}, true);
  TkuvLevel* ab = slice.Level({"A", "B"}, true);
  ab->GoTo(0);
  ab->SetValue("V", Variant(100.0));
  ab->Update();
  EXPECT_EQ(Column(*slice.Level({"A"}, true), "V"), (Texts{"104"}));
}

// The finest level holds as many fields as the base, but fewer records when
// base rows share a group: the levels under it group from it.
TEST(Slice, CoarserLevelsGroupFromTheFinestLevelBeforeTheBase) {
  auto cube = LoadedCube({{"A", 'A', 5}, {"B", 'N', 8}, {"C", 'N', 8}, {"V", 'N', 8, 2}}, {{"V", 1}},
                         {{"x", 1, 1, 1.0}, {"x", 1, 1, 2.0}, {"x", 2, 1, 4.0}});
  TkuvSlice slice(*cube);
  TkuvLevel* abc = slice.Level({"A", "B", "C"}, true);
  abc->GoTo(0);
  abc->SetValue("V", Variant(100.0));
  abc->Update();
  EXPECT_EQ(Column(*slice.Level({"A", "B"}, true), "V"), (Texts{"100", "4"}));
}

// FIRST does not compose: a level holding it groups from the base rows.
TEST(Slice, NonComposingFactsGroupFromTheBase) {
  auto cube = Sales();
  TkuvSlice slice(*cube);
  slice.Level({"A", "B"}, true);
  TkuvLevel* a = slice.Level({"A"}, true);
  EXPECT_EQ(Column(*a, "F"), (Texts{"1", "3"}));
}

TEST(Slice, FieldNamesMustBeFacts) {
  auto cube = Sales();
  TkuvSlice slice(*cube);
  slice.BaseLevel().SetFieldNames({"V"});
  try {
    slice.BaseLevel().SetFieldNames({"V", "A"});
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Field A is not avaliable as a measure");
  }
  EXPECT_EQ(slice.BaseLevel().FieldNames(), (std::vector<std::string>{"V"}));
}

TEST(Slice, FiltersApplyToTheLevelsThatHoldTheirFields) {
  auto cube = Sales();
  TkuvSlice slice(*cube);
  TkuvLevel* ab = slice.Level({"A", "B"}, true);
  slice.Level({"C"}, true);
  // "x" has key 0.
  auto filter = FilterOn("A", {"0"});
  slice.SetFilter(filter.get());
  // (C) lacks A: dropped; (A, B) stays and is filtered on its next use.
  EXPECT_EQ(slice.LevelCount(), 2);
  EXPECT_EQ(slice.Level({"A", "B"}, true), ab);
  EXPECT_TRUE(ab->Filtered());
  EXPECT_EQ(Column(*ab, "V"), (Texts{"25", "10"}));
  TkuvLevel* c = slice.Level({"C"}, true);
  EXPECT_TRUE(c->FromFilteredSource());
  EXPECT_EQ(Column(*c, "V"), (Texts{"30", "5"}));
  // Without a filter the levels grouped from filtered rows go; the filtered
  // ones stay and show every row again.
  slice.SetFilter(nullptr);
  EXPECT_EQ(slice.LevelCount(), 2);
  EXPECT_EQ(Column(*slice.Level({"A", "B"}, true), "V"), (Texts{"25", "10", "60"}));
  EXPECT_EQ(Column(*slice.Level({"C"}, true), "V"), (Texts{"30", "65"}));
}

TEST(Slice, FilterComparison) {
  TkuvCubeFilter empty;
  TkuvCubeFilter other;
  EXPECT_TRUE(empty.SameAs(other));
  auto a = FilterOn("A", {"0", "6"});
  auto b = FilterOn("A", {"6", "0"});
  auto c = FilterOn("A", {"6"});
  EXPECT_TRUE(a->SameAs(*b));
  EXPECT_FALSE(a->SameAs(*c));
  EXPECT_FALSE(a->SameAs(empty));
  TkuvCubeFilter copy;
  copy.Assign(a.get());
  EXPECT_TRUE(copy.SameAs(*a));
  dynamic_cast<TkuvDiscreteSelection*>(copy.ByName("A"))->SetExcludeMode(true);
  EXPECT_FALSE(copy.SameAs(*a));
}

// Averages: each level keeps the sum and count, so a coarser level is the
// average of the rows, not of the averages.
TEST(Slice, AveragesOfCoarserLevelsAreThoseOfTheRows) {
  auto cube = LoadedCube({{"A", 'A', 5}, {"B", 'N', 8}, {"V", 'N', 8}}, {{"V", 8}},
                         {{"x", 1, 10}, {"x", 1, 20}, {"x", 2, 60}});
  TkuvSlice slice(*cube);
  EXPECT_EQ(Column(*slice.Level({"A", "B"}, true), "V"), (Texts{"15", "60"}));
  TkuvLevel* a = slice.Level({"A"}, true);
  EXPECT_EQ(Column(*a, "V"), (Texts{"30"}));
  EXPECT_EQ(a->DimensionCount(), 1);
}

// Sums of up to 4 decimals are exact, from the base or a cached level.
TEST(Slice, DecimalSumsAreExactOnEveryPath) {
  auto cube = LoadedCube({{"A", 'A', 5}, {"B", 'N', 8}, {"V", 'N', 15, 2}}, {{"V", 1}},
                         {{"x", 1, 0.1}, {"x", 2, 0.2}, {"x", 3, 0.3}});
  TkuvSlice slice(*cube);
  EXPECT_EQ(slice.Level({"A"}, true)->GetValue("V").ToDouble(), 0.6);
  TkuvSlice composed(*cube);
  composed.Level({"A", "B"}, true);
  EXPECT_EQ(composed.Level({"A"}, true)->GetValue("V").ToDouble(), 0.6);
  EXPECT_EQ(composed.Level({}, true)->GetValue("V").ToDouble(), 0.6);
}

TEST(Slice, BadFactsAndEmptySources) {
  auto texts = LoadedCube({{"A", 'A', 5}, {"T", 'A', 5}}, {{"T", 1}}, {{"x", "a"}});
  TkuvSlice slice(*texts);
  try {
    slice.Level({"A"}, true);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Aggregate operations not allowed on non-numeric l_fields: T");
  }
  auto empty = LoadedCube({{"A", 'A', 5}, {"V", 'N', 8}}, {{"V", 1}}, {});
  TkuvSlice none(*empty);
  EXPECT_EQ(none.Level({"A"}, true)->RecordCount(), 0);
  EXPECT_EQ(none.Level({}, true)->RecordCount(), 0);
}

TEST(Slice, ListsComeFromGrouping) {
  auto cube = LoadedCube({{"A", 'A', 5}, {"B", 'N', 8}, {"L", 'A', 5}, {"V", 'N', 8}}, {{"L", 9}, {"V", 1}},
                         {{"x", 1, "p", 1}, {"x", 2, "q", 2}, {"x", 1, "p", 3}, {"y", 1, Variant::Null(), 4}});
  TkuvSlice slice(*cube);
  slice.Level({"A", "B"}, true);
  TkuvLevel* a = slice.Level({"A"}, true);
  EXPECT_EQ(Column(*a, "L"), (Texts{"p,q", "-"}));
  EXPECT_EQ(Column(*a, "V"), (Texts{"6", "4"}));
}

}  // namespace
}  // namespace kuv
