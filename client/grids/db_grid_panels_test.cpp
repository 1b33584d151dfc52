/*
 * Checks the item layout of the grouping and selection panels, then drives both through a grid
 * over four sales. The layout tests place a panel alone in a form and compare item rectangles with
 * numbers worked out from fixed text metrics. The grid tests change grouping, sorting or checked
 * rows and read the outcome from the panels, the shown columns and the row list. In that list a
 * group row reads as level:values and a detail row as -:group values/sale number. The last test
 * compares the gallery samples with their pictures.
 */
#include "client/grids/db_grid_panels.h"

#include <gtest/gtest.h>

#include "client/grids/db_grid_ex.h"
#include "client/grids/grouping_fixture_for_tests.h"
#include "platform/controls/input_events.h"
#include "platform/controls/top_level_windows.h"
#include "client/ui/gallery_samples.h"
#include "client/ui/reference_picture_for_tests.h"
#include "platform/graphics/recording_dc.h"

namespace kuv {
namespace {

using Names = std::vector<std::string>;

// A panel in a form, measuring with the recording metrics (6 pixels a
// character, 13 a line: items are 17 high).
template <class Panel>
struct TPanelAlone {
  // Declared before the panel, so the panel is destroyed first, while its parent still exists.
  TWinControl form;
  Panel panel;
  explicit TPanelAlone(int32_t width) {
    form.SetBounds(0, 0, 500, 300);
    // Set before items are added, because their widths come from this context.
    panel.SetMeasureContext(std::make_unique<TRecordingDC>());
    panel.SetParent(&form);
    panel.SetBounds(0, 0, width, 10);
    form.HandleNeeded();
  }
};

TEST(DBGridPanels, ItemsWrapIntoLinesWithTheSpacingAndInsets) {
  TPanelAlone<TDBGridGrouppingPanel> t(100);
  t.panel.AddItem("Produto 2", "A");  // 54 + 2 * 5
  t.panel.AddItem("Produto 4", "B");  // would end at 2 + 64 + 2 + 64
  t.panel.AddItem("UF", "C");
  EXPECT_EQ(t.panel.Item(0).Bounds, (TRect{2, 2, 66, 19}));
  // The text sits 5 pixels in from each side and 2 from top and bottom, which leaves the 54 x 13
  // that nine characters measure.
  EXPECT_EQ(t.panel.Item(0).TextRect, (TRect{7, 4, 61, 17}));
  EXPECT_EQ(t.panel.Item(1).Bounds, (TRect{2, 21, 66, 38}));
  // The short item joins the second line: it starts 2 past 66 and is 2 * 6 + 10 = 22 wide, so it
  // ends at 90, within the 100.
  EXPECT_EQ(t.panel.Item(2).Bounds, (TRect{68, 21, 90, 38}));
  EXPECT_EQ(t.panel.MaxHeight(), 40);
  EXPECT_EQ(t.panel.Height(), 10) << "no AutoSize";
  // A caption wider than the panel starts no empty line and is cut to the width.
  t.panel.ClearItems();
  // 21 characters need 126 + 10 = 136 pixels, so the item would end at 138 without the cut.
  t.panel.AddItem("Um texto longo demais", "L");
  EXPECT_EQ(t.panel.Item(0).Bounds, (TRect{2, 2, 100, 19}));
  EXPECT_EQ(t.panel.ItemAt(50, 10), 0);
  EXPECT_EQ(t.panel.ItemAt(50, 20), -1);
}

TEST(DBGridPanels, WithAutoSizeTwoLinesMakeTheHeightOfTwoItemsTheLineSpacingAndBothMargins) {
  TPanelAlone<TDBGridGrouppingPanel> t(100);
  t.panel.SetAutoSize(true);
  EXPECT_EQ(t.panel.Height(), 0);
  t.panel.SetMinHeight(30);
  EXPECT_EQ(t.panel.Height(), 30);
  t.panel.AddItem("Produto 2", "A");
  EXPECT_EQ(t.panel.Height(), 30) << "one line needs 21: the minimum holds";
  t.panel.AddItem("Produto 4", "B");
  EXPECT_EQ(t.panel.Height(), 2 + 17 + 2 + 17 + 2);
  // Width goes in and height comes out. The panel itself stays 100 wide, so the check after
  // SetSpacing still sees two lines.
  int32_t width = 200, height = 0;
  t.panel.CanAutoSize(width, height);
  EXPECT_EQ(height, 30) << "both fit on one line in 200";
  t.panel.SetSpacing(4);
  // The spacing sets the outer margins; the gap between the lines stays 2.
  EXPECT_EQ(t.panel.Height(), 4 + 17 + 2 + 17 + 4);
}

TEST(DBGridPanels, SelectionItemsAreTenPixelsWiderAndSortedWhenAsked) {
  TPanelAlone<TDBGridSelectionPanel> t(200);
  t.panel.SetSorted(true);
  t.panel.AddItem("b", "2");
  t.panel.AddItem("a", "1");
  EXPECT_EQ(t.panel.Item(0).Caption, "a");
  EXPECT_EQ(t.panel.Item(0).Bounds, (TRect{2, 2, 2 + 6 + 10 + 10, 19}));
  TRect free{0, 0, 200, 40};
  t.panel.GetFreeRect(free);
  // After sorting, item 1 is "b", the last one, so the free area starts 2 pixels past it and runs
  // to the panel's right edge.
  EXPECT_EQ(free, (TRect{t.panel.Item(1).Bounds.Right + 2, 4, 200, 19}));
  // Items are removed by key, not caption: "1" is the key of "a".
  t.panel.RemoveItem("1");
  EXPECT_EQ(t.panel.ItemCount(), 1);
}

// ---- over a grid ------------------------------------------------------------------------------

TEST(DBGridGrouping, GroupingByTwoFieldsHidesTheirColumnsAndLevelAndSortsGroupsAboveDetails) {
  test::TGroupBench t;
  t.grid.SetGroupFields({"UF"});
  t.grid.AddGroupField("CIDADE");
  t.grid.AddGroupField("uf");  // already grouped
  EXPECT_EQ(t.grid.GroupFields, (Names{"UF", "CIDADE"}));
  EXPECT_EQ(t.Shown(), (Names{"VENDA", "VALOR"}));
  EXPECT_EQ(t.Rows(), (Names{"0:RJ//", "1:RJ/Niteroi/", "-:RJ/Niteroi/2", "0:SP//", "1:SP/Campinas/", "-:SP/Campinas/3",
                             "1:SP/Santos/", "-:SP/Santos/1", "-:SP/Santos/4"}));
  // The grid's own sort keeps each group row above its details.
  t.grid.SetColumnSort("VENDA", true);
  // The descending sort swaps just the two Santos sales, 1 and 4; the states and cities keep their
  // ascending order.
  EXPECT_EQ(t.Rows(), (Names{"0:RJ//", "1:RJ/Niteroi/", "-:RJ/Niteroi/2", "0:SP//", "1:SP/Campinas/", "-:SP/Campinas/3",
                             "1:SP/Santos/", "-:SP/Santos/4", "-:SP/Santos/1"}));
  ASSERT_EQ(t.grouping.ItemCount(), 2);
  EXPECT_EQ(t.grouping.Item(1).Key, "CIDADE");
  t.grid.SetGroupFields({});
  EXPECT_FALSE(t.grid.IsGrouped());
  EXPECT_EQ(t.grouping.ItemCount(), 0);
}

TEST(DBGridGrouping, CollapsingAnOuterGroupHidesItsDetailsButKeepsItsInnerGroupRows) {
  test::TGroupBench t;
  t.grid.SetGroupFields({"UF", "CIDADE"});
  ASSERT_TRUE(t.GoTo("0:SP//"));
  EXPECT_EQ(t.grid.GroupLevel(), 0);
  t.grid.ToggleGroup();
  EXPECT_EQ(t.Rows(), (Names{"0:RJ//", "1:RJ/Niteroi/", "-:RJ/Niteroi/2", "0:SP//", "1:SP/Campinas/", "1:SP/Santos/"}));
  // An inner group of the other state collapses on its own.
  ASSERT_TRUE(t.GoTo("1:RJ/Niteroi/"));
  t.grid.ToggleGroup();
  // The six rows above less sale 2, the one detail of Niteroi.
  EXPECT_EQ(t.Rows().size(), 5u);
  ASSERT_TRUE(t.GoTo("0:SP//"));
  t.grid.ToggleGroup();
  // Expanding SP brings back the details of both its cities, while Niteroi keeps its own collapsed
  // state.
  EXPECT_EQ(t.Rows(), (Names{"0:RJ//", "1:RJ/Niteroi/", "0:SP//", "1:SP/Campinas/", "-:SP/Campinas/3", "1:SP/Santos/",
                             "-:SP/Santos/1", "-:SP/Santos/4"}));
  // Regrouping keeps the collapsed groups of the fields still grouped.
  t.grid.SetGroupFields({"CIDADE"});
  EXPECT_EQ(t.grid.GroupItem("UF"), nullptr);
  ASSERT_NE(t.grid.GroupItem("cidade"), nullptr);
  // The one entry left is Niteroi, collapsed while UF was still grouped.
  EXPECT_EQ(t.grid.GroupItem("CIDADE")->Collapsed.size(), 1u);
}

TEST(DBGridGrouping, FieldsOfTheGroupRoleGroupTheRowsWhenTheViewRefreshes) {
  auto rs = test::SalesByState();
  // Field 1 is UF. The role is set before the recordset moves into the bench, and grouping is
  // checked after the refresh notice.
  rs->FieldDef(1).CubeRole = 4;
  test::TGroupBench t(std::move(rs));
  t.grid.ViewRefreshDone();
  EXPECT_EQ(t.grid.GroupFields, Names{"UF"});
  EXPECT_TRUE(t.grid.IsGrouped());
  EXPECT_EQ(t.Shown(), (Names{"VENDA", "CIDADE", "VALOR"}));
}

TEST(DBGridSelectionPanel, ChecksAddItemsAndAPressOnAnItemsXUnchecksItsRecord) {
  test::TGroupBench t;
  // Checked in the order 4, 2 so that the panel's bookmark order differs from the order of
  // checking.
  for (int32_t recNo : {4, 2}) {
    t.view.SetRecNo(recNo);
    t.grid.SelectedRows().SetCurrentRowSelected(true);
  }
  ASSERT_EQ(t.selection.ItemCount(), 2);
  EXPECT_EQ(t.selection.Item(0).Caption, "Niteroi");  // in bookmark order
  EXPECT_EQ(t.selection.Item(1).Caption, "Santos");
  EXPECT_EQ(t.Venda(), 2) << "the current row stays";
  // A press left of the last 18 pixels moves to the record only on release.
  const TRect santos = t.selection.Item(1).Bounds;
  // Mouse points are in form coordinates, hence the 225 added to the item's y. Right - 19 is the
  // last x before the 18 pixels of the X.
  MouseDown(t.form, TMouseButton::mbLeft, {santos.Right - 19, 225 + santos.Top + 5});
  EXPECT_EQ(t.Venda(), 2);
  MouseUp(t.form, TMouseButton::mbLeft, {santos.Right - 19, 225 + santos.Top + 5});
  EXPECT_EQ(t.Venda(), 4);
  // Moves off both checked records, so the press has to uncheck the item's record and not the
  // current row.
  t.view.SetRecNo(1);
  MouseDown(t.form, TMouseButton::mbLeft, {santos.Right - 3, 225 + santos.Top + 5});
  MouseUp(t.form, TMouseButton::mbLeft, {santos.Right - 3, 225 + santos.Top + 5});
  EXPECT_EQ(t.grid.SelectedRows().Count(), 1);
  ASSERT_EQ(t.selection.ItemCount(), 1);
  EXPECT_EQ(t.selection.Item(0).Caption, "Niteroi");
}

TEST(DBGridPanels, TheirSamplesMatchTheirPictures) {
  // Text widths shape the pictures, so without the pinned fonts the comparison is not run.
  ASSERT_TRUE(test::PinTestFonts());
  test::ExpectSamplePictures(DBGridPanelSamples());
}

}  // namespace
}  // namespace kuv
