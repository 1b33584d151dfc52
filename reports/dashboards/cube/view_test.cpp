/*
 * Tests a view against small cubes whose sums can be checked by hand: member order, collapsing and
 * selections, sorting, linked views, spans, cells, on-demand members, dimension values, export,
 * level ranges and members copied from another view. Members turns an axis into short texts, so an
 * expectation reads as the list of rows a grid would show. Each test builds its own cube and takes
 * its views from it, so no state passes between tests.
 */
#include "reports/dashboards/cube/view.h"

#include <functional>

#include <gtest/gtest.h>

#include "reports/dashboards/cube/cube_test_util.h"

namespace kuv {
namespace {

using test::LoadedCube;
using test::Texts;

// One map for both: A "y" (key 0), "x" (10); B "p" (5), "q" (15), "r" (20).
std::unique_ptr<TkuvCube> ViewSales() {
  // Each V is another power of two, so a sum tells which rows went into it: 14 can only be 2 + 4 +
  // 8, the three rows of x.
  return LoadedCube({{"A", 'A', 5}, {"B", 'A', 5}, {"C", 'N', 8}, {"V", 'N', 8}}, {{"V", 1}},
                    {{"y", "p", 1, 1}, {"x", "q", 1, 2}, {"x", "p", 2, 4}, {"x", "r", 1, 8}, {"y", "p", 2, 16}});
}

// The visible members as "level:A/B" texts.
Texts Members(TkuvAxis& axis) {
  Texts members;
  for (int32_t m = 0; m < axis.MemberCount(); ++m) {
    TkuvSection& section = axis.Section(m);
    // A member's level is its number of fields less one: x/p gives 1:x/p, the subtotal of x gives
    // 0:x and the grand total, with no fields, gives -1: and nothing after it.
    std::string text = std::to_string(section.LevelCount() - 1) + ":";
    for (int32_t f = 0; f < section.LevelCount(); ++f) text += (f ? "/" : "") + section.DisplayValue(f);
    members.push_back(text);
  }
  return members;
}

TEST(View, MembersWithSubtotalsAndGrandTotal) {
  auto cube = ViewSales();
  TkuvView& view = cube->CreateView();
  view.RowAxis().SetFieldNames({"A", "B"});
  // Details come before their subtotal and the grand total comes last. Order follows the texts,
  // not the keys: x has key 10 and y key 0, yet x leads.
  EXPECT_EQ(Members(view.RowAxis()), (Texts{"1:x/p", "1:x/q", "1:x/r", "0:x", "1:y/p", "0:y", "-1:"}));
  view.RowAxis().SetDetailLevel(0);
  EXPECT_EQ(Members(view.RowAxis()), (Texts{"0:x", "0:y", "-1:"}));
  view.RowAxis().SetShowGrandTotal(false);
  EXPECT_EQ(Members(view.RowAxis()), (Texts{"0:x", "0:y"}));
  EXPECT_EQ(Members(view.ColumnAxis()), (Texts{"-1:"}));
}

TEST(View, CollapseExpandAndSelections) {
  auto cube = ViewSales();
  TkuvView& view = cube->CreateView();
  TkuvAxis& rows = view.RowAxis();
  rows.SetFieldNames({"A", "B"});
  // Section 3 is the subtotal of x. Collapsing hides its three details, so the subtotal moves from
  // index 3 to 0, where the next lines look for it.
  rows.Section(3).Collapse(0);  // x
  EXPECT_EQ(Members(rows), (Texts{"0:x", "1:y/p", "0:y", "-1:"}));
  EXPECT_FALSE(rows.Section(0).IsExpanded(0));
  rows.Section(0).Expand(0);
  EXPECT_EQ(Members(rows).size(), 7u);
  EXPECT_TRUE(rows.Section(0).IsExpanded(0));
  // Selections hold keys in decimal; an empty selection hides nothing.
  view.Selection("A")->AddText("10");
  rows.Refresh();
  EXPECT_EQ(Members(rows), (Texts{"1:x/p", "1:x/q", "1:x/r", "0:x", "-1:"}));
  view.Selection("A")->SetExcludeMode(true);
  rows.Refresh();
  EXPECT_EQ(Members(rows), (Texts{"1:y/p", "0:y", "-1:"}));
  // Field names match without case, so this reaches the selection made for A. With its one entry
  // gone it hides nothing, though still in exclude mode.
  view.Selection("a")->RemoveText("10");
  rows.Refresh();
  EXPECT_EQ(Members(rows).size(), 7u);
  EXPECT_EQ(view.Selection("NOPE"), nullptr);
}

TEST(View, OrderByFactAndByText) {
  // Keys in load order ("b" before "A"); texts order without case.
  auto cube = LoadedCube({{"A", 'A', 5}, {"B", 'N', 8}, {"V", 'N', 8}}, {{"V", 1}},
                         {{"b", 1, 5}, {"A", 1, 1}, {"A", 2, 9}, {"b", 2, 1}, {"A", 3, 3}});
  TkuvView& view = cube->CreateView();
  TkuvAxis& rows = view.RowAxis();
  rows.SetFieldNames({"A", "B"});
  EXPECT_EQ(Members(rows), (Texts{"1:A/1", "1:A/2", "1:A/3", "0:A", "1:b/1", "1:b/2", "0:b", "-1:"}));
  // Siblings by ascending value of the fact: b (6) before A (13), and within each.
  rows.Sort("V");
  // Within b, 2 holds 1 and 1 holds 5; within A, the values 1, 9 and 3 give the order 1, 3, 2.
  // Subtotals still follow their details.
  EXPECT_EQ(Members(rows), (Texts{"1:b/2", "1:b/1", "0:b", "1:A/1", "1:A/3", "1:A/2", "0:A", "-1:"}));
  EXPECT_GT(rows.CompareCount(), 0);
}

// A linked view's members (its cached level of the axis fields) join the
// view's own.
TEST(View, LinkedViewsMergeTheirMembers) {
  auto cube = ViewSales();
  TkuvView& other = cube->CreateView();
  other.RowAxis().SetFieldNames({"A"});
  TkuvView& view = cube->CreateView();
  auto selection = std::make_unique<TkuvDiscreteSelection>("A");
  selection->AddText("10");
  auto filter = std::make_unique<TkuvCubeFilter>();
  filter->Add(std::move(selection));
  view.SetFilter(std::move(filter));
  view.RowAxis().SetFieldNames({"A"});
  EXPECT_EQ(Members(view.RowAxis()), (Texts{"0:x", "-1:"}));
  view.LinkedViews().push_back(&other);
  // Adding to the plain vector tells no axis, so the axis has to be rebuilt by hand.
  view.RowAxis().Rebuild();
  EXPECT_EQ(Members(view.RowAxis()), (Texts{"0:x", "0:y", "-1:"}));
  // The levels still find their rows.
  EXPECT_EQ(view.Cell(0, 0).Value(0).ToString(), "14");
}

TEST(View, FieldMessagesLeaveTheAxisAsItWas) {
  auto cube = ViewSales();
  TkuvView& view = cube->CreateView();
  view.RowAxis().SetFieldNames({"A"});
  view.ColumnAxis().SetFieldNames({"C"});
  struct TCase {
    std::vector<std::string> Fields;
    const char* Message;
  } cases[] = {
      {{"V"}, "Field V is not avaliable as a dimension"},
      {{"B", "A"}, "Field A is already used in other axis"},
  };
  // V is a fact, and A already sits on the row axis. In the second case B is free, but the whole
  // list is refused, so the axis keeps C and its members.
  for (const TCase& c : cases) {
    try {
      view.ColumnAxis().SetFieldNames(c.Fields);
      ADD_FAILURE() << c.Message;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    EXPECT_EQ(view.ColumnAxis().FieldNames(), (std::vector<std::string>{"C"}));
    EXPECT_EQ(Members(view.ColumnAxis()), (Texts{"0:1", "0:2", "-1:"}));
  }
}

TEST(View, SpansAndMemberRanges) {
  auto cube = ViewSales();
  TkuvView& view = cube->CreateView();
  TkuvAxis& rows = view.RowAxis();
  rows.SetFieldNames({"A", "B"});
  // x covers its three details and its subtotal.
  EXPECT_EQ(rows.Section(0).Span(0, false), 4);
  EXPECT_EQ(rows.Section(2).Span(1, false), 1);
  EXPECT_EQ(rows.Section(2).Span(0, true), -3);
  EXPECT_EQ(rows.Section(0).Span(0, false, 1), 2);
  EXPECT_EQ(rows.Section(6).Span(0, false), 0);
  int32_t first = 0;
  int32_t last = 0;
  rows.MemberRange({Variant(10)}, first, last, -2);
  EXPECT_EQ(std::make_pair(first, last), std::make_pair(0, 3));
  rows.MemberRange({}, first, last, -2);
  EXPECT_EQ(std::make_pair(first, last), std::make_pair(0, 6));
  rows.MemberRange({Variant(99)}, first, last, -2);
  // A value without a member gives last below first, so a loop from first to last runs zero times.
  EXPECT_EQ(std::make_pair(first, last), std::make_pair(0, -1));
}

TEST(View, CellsAnswerFromTheLevelOfBothMembers) {
  auto cube = ViewSales();
  TkuvView& view = cube->CreateView();
  view.RowAxis().SetFieldNames({"A", "B"});
  view.ColumnAxis().SetFieldNames({"C"});
  auto value = [&](int32_t column, int32_t row) {
    TkuvCell& cell = view.Cell(column, row);
    return cell.Found ? cell.Value(0).ToString() : std::string("-");
  };
  // Columns: C 1, C 2, total. Rows: x/p, x/q, x/r, x, y/p, y, total.
  Texts cells;
  for (int32_t row = 0; row < 7; ++row) {
    // Columns run in the inner loop, so the expected texts read three to a row, as in the grid:
    // x/p has no row in C 1, then 4 in C 2 and 4 in total.
    for (int32_t column = 0; column < 3; ++column) cells.push_back(value(column, row));
  }
  EXPECT_EQ(cells, (Texts{"-", "4", "4", "2", "-", "2", "8", "-", "8", "10", "4", "14",
                          "1", "16", "17", "1", "16", "17", "11", "20", "31"}));
  // Not found: no values, not the previous cell's.
  view.Cell(0, 0);
  // The loop ended on the grand total 31 and the view reuses one cell, so leftovers would show
  // here.
  EXPECT_TRUE(view.Cell(0, 0).Values.empty());
  struct TCase {
    int32_t Column;
    int32_t Row;
    const char* Message;
  } errors[] = {{3, 0, "Invalid horizontal cell coordinate"}, {-1, 0, "Invalid horizontal cell coordinate"},
                {0, 7, "Invalid vertical cell coordinate"}};
  // Three columns and seven rows make 2 and 6 the highest valid indexes; a negative one is refused
  // as well.
  for (const TCase& c : errors) {
    try {
      view.Cell(c.Column, c.Row);
      ADD_FAILURE() << c.Message;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
}

// Fields set during an update wait for the first reader: a cell, an export
// or EnsureMembers; each gets the members the view would have built at once.
TEST(View, MembersOnDemandAreGroupedWhenFirstRead) {
  auto cube = ViewSales();
  TkuvView& view = cube->CreateView();
  view.SetMembersOnDemand(true);
  const auto bind = [&] {
    view.BeginUpdate();
    view.RowAxis().SetFieldNames({"A", "B"});
    view.ColumnAxis().SetFieldNames({"C"});
    view.EndUpdate();
  };
  const Texts rows{"1:x/p", "1:x/q", "1:x/r", "0:x", "1:y/p", "0:y", "-1:"};
  const std::vector<std::function<void()>> readers{
      [&] { EXPECT_EQ(view.Cell(1, 0).Value(0).ToString(), "4"); },  // x/p in C 2
      [&] { EXPECT_EQ(view.ExportData({&view.RowAxis()}, {}, {"V"}, true).RowHigh, 6); },
      [&] { view.EnsureMembers(); }};
  for (const auto& read : readers) {
    // Each reader starts from axes without fields and up to date, so what it finds pending comes
    // from bind alone.
    view.BeginUpdate();
    view.RowAxis().SetFieldNames({});
    view.ColumnAxis().SetFieldNames({});
    view.EndUpdate();
    view.EnsureMembers();
    bind();
    EXPECT_TRUE(view.RowAxis().RebuildPending());
    EXPECT_EQ(view.RowAxis().MemberCount(), 1);  // the grand total of no fields
    read();
    EXPECT_FALSE(view.RowAxis().RebuildPending());
    EXPECT_EQ(Members(view.RowAxis()), rows);
    // The column axis is ready too, even after the export that names only the row axis, as the
    // axes are brought up to date together.
    EXPECT_EQ(Members(view.ColumnAxis()), (Texts{"0:1", "0:2", "-1:"}));
  }
}

TEST(View, DimensionValuesAndTheirSelection) {
  auto cube = ViewSales();
  TkuvView& view = cube->CreateView();
  auto texts = view.DimValues("A");
  ASSERT_EQ(texts->Count(), 2);
  EXPECT_EQ(texts->DisplayValue(0), "y");
  EXPECT_EQ(texts->Value(1).ToString(), "10");
  EXPECT_TRUE(texts->IsSelected(0));  // empty: everything
  texts->Include(1);
  EXPECT_FALSE(texts->IsSelected(0));
  EXPECT_TRUE(texts->IsSelected(1));
  texts->Selection().SetExcludeMode(true);
  EXPECT_TRUE(texts->IsSelected(0));
  // In exclude mode this marks y beside x, so two entries are held and neither value is selected.
  texts->Exclude(0);
  EXPECT_EQ(texts->MarkedCount(), 2u);
  EXPECT_FALSE(texts->IsSelected(0));
  auto numbers = view.DimValues("C");
  EXPECT_EQ(numbers->Count(), 2);
  EXPECT_EQ(numbers->DisplayValue(1), "2");
}

TEST(View, ExportData) {
  auto cube = ViewSales();
  TkuvView& view = cube->CreateView();
  view.RowAxis().SetFieldNames({"A", "B"});
  view.ColumnAxis().SetFieldNames({"C"});
  // Without subtotals and totals only details are crossed: x has three, C has two values, and
  // three of the six combinations have data.
  view.RowAxis().SetShowSubtotals(false);
  view.RowAxis().SetShowGrandTotal(false);
  view.ColumnAxis().SetShowGrandTotal(false);
  // x only, every C; missing combinations skipped.
  TExportedData data = view.ExportData({&view.RowAxis(), &view.ColumnAxis()}, {{Variant(10)}, {Variant::Null()}},
                                       {"V"}, true);
  EXPECT_EQ(data.Names, (std::vector<std::string>{"A", "B", "C", "V"}));
  ASSERT_EQ(data.RowHigh, 2);
  EXPECT_EQ(data.ColumnHigh, 3);
  Texts rows;
  for (int32_t r = 0; r <= data.RowHigh; ++r) {
    std::string row;
    for (const auto& column : data.Columns) row += column[static_cast<size_t>(r)].ToString() + " ";
    rows.push_back(row);
  }
  // Dimension columns hold keys, not texts: 10 5 2 4 is x, p, C 2 and V 4.
  EXPECT_EQ(rows, (Texts{"10 5 2 4 ", "10 15 1 2 ", "10 20 1 8 "}));
  // No member has key 99, so there is no combination to fill with nulls, although missing ones are
  // not skipped here.
  data = view.ExportData({&view.RowAxis()}, {{Variant(99)}}, {"V"}, false);
  EXPECT_EQ(std::make_pair(data.ColumnHigh, data.RowHigh), std::make_pair(0, -1));
}

TEST(View, LevelRangesHoldZero) {
  auto cube = ViewSales();
  TkuvView& view = cube->CreateView();
  view.RowAxis().SetFieldNames({"A", "B"});
  view.AddAxis();
  view.ComputeLevelRanges();
  auto& ranges = view.RowAxis().LevelRanges();
  ASSERT_EQ(ranges.size(), 3u);
  // Index 0 is the grand total and index 2 the pairs of A and B, where y/p leads with 1 + 16 = 17.
  // The smallest pair is 2, yet the minimum stays 0.
  EXPECT_EQ(std::make_pair(ranges[0][0].Min, ranges[0][0].Max), std::make_pair(0.0, 31.0));
  EXPECT_EQ(std::make_pair(ranges[2][0].Min, ranges[2][0].Max), std::make_pair(0.0, 17.0));
  EXPECT_EQ(view.ColumnAxis().LevelRanges()[0][0].Max, 31.0);
}

// A view's axes copy the members of their members source's axes where those
// hold the same fields grouped and ordered alike, and filter them with their
// own selections; elsewhere they build their own. Either way they show what a
// view without the source shows.
TEST(View, MembersComeFromTheSourceOnlyWhereTheyWouldBeAlike) {
  struct TCase {
    const char* Name;
    std::function<void(TkuvView& source)> Source;
    std::function<void(TkuvView& view)> View;  // on both views compared, before their fields
    bool Copies;
  } cases[] = {
      {"same fields", [](TkuvView&) {}, [](TkuvView&) {}, true},
      {"own selection", [](TkuvView&) {}, [](TkuvView& v) { v.Selection("A")->AddText("10"); }, true},
      {"source's selection",
       [](TkuvView& s) {
         s.Selection("A")->AddText("10");
         // Applies the selection to the source's visible members; the copy must still have y,
         // since a selection belongs to its own view.
         s.RowAxis().Refresh();
       },
       [](TkuvView&) {}, true},
      {"source ordered by a fact", [](TkuvView& s) { s.RowAxis().Sort("V"); }, [](TkuvView&) {}, false},
      {"other fields", [](TkuvView& s) { s.RowAxis().SetFieldNames({"A"}); }, [](TkuvView&) {}, false},
      {"source without subtotal rows",
       [](TkuvView& s) {
         s.RowAxis().SetShowSubtotals(false);
         s.RowAxis().Rebuild();
       },
       [](TkuvView&) {}, false},
  };
  for (const TCase& c : cases) {
    auto cube = ViewSales();
    TkuvView& source = cube->CreateView();
    source.RowAxis().SetFieldNames({"A", "B"});
    c.Source(source);
    // Both views read the source's slice, but only the first is given the source, so the second
    // shows what building alone yields.
    TkuvView& view = cube->CreateView(&source.Slice());
    TkuvView& alone = cube->CreateView(&source.Slice());
    view.SetMembersSource(&source);
    for (TkuvView* v : {&view, &alone}) {
      c.View(*v);
      v->RowAxis().SetFieldNames({"A", "B"});
    }
    EXPECT_EQ(Members(view.RowAxis()), Members(alone.RowAxis())) << c.Name;
    EXPECT_FALSE(Members(view.RowAxis()).empty()) << c.Name;
    // A copy is never sorted; the view alone always is.
    EXPECT_EQ(view.RowAxis().CompareCount() == 0, c.Copies) << c.Name;
    EXPECT_GT(alone.RowAxis().CompareCount(), 0) << c.Name;
  }
}

}  // namespace
}  // namespace kuv
