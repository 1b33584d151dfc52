// Member headers laid out by hand-worked positions: nested spans, subtotal
// and grand-total "Total" cells reaching across, the indent, the first
// visible section after scrolling, list layout and the column axis.
#include "reports/dashboards/grid/header_cells.h"

#include <gtest/gtest.h>

#include "platform/graphics/recording_dc.h"

#include "reports/dashboards/cube/cube_test_util.h"
#include "reports/dashboards/cube/view.h"
#include "reports/dashboards/grid/cell_painter_for_tests.h"
#include "reports/dashboards/grid/header_painting.h"
#include "reports/dashboards/grid/header_selection.h"
#include "reports/dashboards/grid/scrollable_graphic_control.h"

namespace kuv {
namespace {

// Rows A, B: x/p, x/q, x/r, x subtotal, y/p, y subtotal, grand total.
std::unique_ptr<TkuvCube> Sales() {
  return test::LoadedCube({{"A", 'A', 5}, {"B", 'A', 5}, {"V", 'N', 8}}, {{"V", 1}},
                          {{"y", "p", 16}, {"x", "q", 2}, {"x", "p", 4}, {"x", "r", 8}});
}

// Row axis 200 x 300, cells of 20 below a 21-pixel field band; the two
// field buttons (60 and 40 wide) share the 200 pixels: 120 and 80.
THeaderGeometry RowGeometry() {
  THeaderGeometry g;
  g.PaneWidth = 200;
  g.PaneHeight = 300;
  g.CellSize = 20;
  g.VisibleLevels = 2;
  g.FieldsBandHeight = 21;
  g.ShowsSubtotals = true;
  g.LevelSizes = {60, 40};
  g.LevelTotal = 100;
  return g;
}

struct TExpected {
  int32_t section, level;
  TRect cell;
  const char* text;
  bool indented;
};

void ExpectCells(const THeaderLayout& layout, const std::vector<TExpected>& expected) {
  ASSERT_EQ(layout.Cells.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const THeaderCell& cell = layout.Cells[i];
    const TExpected& e = expected[i];
    EXPECT_EQ(cell.Section, e.section) << i;
    EXPECT_EQ(cell.Level, e.level) << i;
    EXPECT_EQ(cell.Cell, e.cell) << i;
    EXPECT_EQ(cell.Text, e.text) << i;
    EXPECT_EQ(cell.Caption.Left - cell.Painted.Left, e.indented ? kHeaderIndent : 0) << i;
  }
}

TEST(HeaderCells, SpansSubtotalsAndTheGrandTotal) {
  auto cube = Sales();
  TkuvView& view = cube->CreateView();
  view.RowAxis().SetFieldNames({"A", "B"});
  const THeaderLayout layout = LayoutHeaderCells(view.RowAxis(), RowGeometry());
  ExpectCells(layout, {
                          {0, 0, {0, 21, 120, 101}, "x", true},  // x spans its three rows and its subtotal
                          {0, 1, {120, 21, 200, 41}, "p", false},
                          {1, 1, {120, 41, 200, 61}, "q", false},
                          {2, 1, {120, 61, 200, 81}, "r", false},
                          {3, 0, {0, 81, 200, 101}, "Total", false},  // from level 0 to the far side
                          {4, 0, {0, 101, 120, 141}, "y", true},
                          {4, 1, {120, 101, 200, 121}, "p", false},
                          {5, 0, {0, 121, 200, 141}, "Total", false},
                          {6, -1, {0, 141, 200, 161}, "Total", false},  // one cell over every level
                      });
  ASSERT_EQ(layout.CellRects.size(), 17u);  // 300 div 20 + 2
  EXPECT_EQ(layout.CellRects[0], (TRect{120, 21, 200, 41}));
  EXPECT_EQ(layout.CellRects[3], (TRect{0, 81, 200, 101}));  // the subtotal keeps its section's slot
  EXPECT_EQ(layout.CellRects[4], (TRect{120, 101, 200, 121}));
}

TEST(HeaderCells, TheFirstVisibleSectionRepeatsTheLevelsThatStartedAbove) {
  auto cube = Sales();
  TkuvView& view = cube->CreateView();
  view.RowAxis().SetFieldNames({"A", "B"});
  THeaderGeometry g = RowGeometry();
  g.Position = 30;  // section 1 first, 10 pixels of it scrolled out
  g.PaneHeight = 60;
  const THeaderLayout layout = LayoutHeaderCells(view.RowAxis(), g);
  ASSERT_GE(layout.Cells.size(), 3u);
  EXPECT_EQ(layout.FirstVisibleSection, 1);
  EXPECT_EQ(layout.Cells[0].Text, "x");
  EXPECT_EQ(layout.Cells[0].Cell, (TRect{0, 11, 120, 71}));  // x/q, x/r and the subtotal
  EXPECT_EQ(layout.Cells[0].Painted, (TRect{0, 11, 120, 60}));
  EXPECT_EQ(layout.Cells[1].Cell, (TRect{120, 11, 200, 31}));
  EXPECT_EQ(layout.Cells.back().Section, 3);  // stops past the pane's far edge
}

TEST(HeaderCells, ListLayoutRepeatsEveryCaptionInItsOwnRow) {
  auto cube = Sales();
  TkuvView& view = cube->CreateView();
  view.RowAxis().SetFieldNames({"A", "B"});
  view.RowAxis().SetShowSubtotals(false);
  view.RowAxis().SetShowGrandTotal(false);
  THeaderGeometry g = RowGeometry();
  g.ListLayout = true;
  g.ShowsSubtotals = false;
  g.CellSize = 24;
  const THeaderLayout layout = LayoutHeaderCells(view.RowAxis(), g);
  ExpectCells(layout, {
                          {0, 0, {0, 21, 120, 45}, "x", false},
                          {0, 1, {120, 21, 200, 45}, "p", false},
                          {1, 0, {0, 45, 120, 69}, "x", false},
                          {1, 1, {120, 45, 200, 69}, "q", false},
                          {2, 0, {0, 69, 120, 93}, "x", false},
                          {2, 1, {120, 69, 200, 93}, "r", false},
                          {3, 0, {0, 93, 120, 117}, "y", false},
                          {3, 1, {120, 93, 200, 117}, "p", false},
                      });
}

TEST(HeaderCells, ColumnAxisRunsAcrossBelowItsFieldBand) {
  auto cube = Sales();
  TkuvView& view = cube->CreateView();
  view.ColumnAxis().SetFieldNames({"A"});
  THeaderGeometry g;
  g.RowAxis = false;
  g.PaneWidth = 300;
  g.PaneHeight = 63;  // a band of 21, a member row and a measure row of 21
  g.CellSize = 100;
  g.VisibleLevels = 1;
  g.FieldsBandHeight = 21;
  g.MeasureBandSize = 21;
  g.ShowsSubtotals = true;
  g.LevelSizes = {21};
  g.LevelTotal = 21;
  const THeaderLayout layout = LayoutHeaderCells(view.ColumnAxis(), g);
  ExpectCells(layout, {
                          {0, 0, {0, 21, 100, 41}, "x", false},
                          {1, 0, {100, 21, 200, 41}, "y", false},
                          {2, -1, {200, 21, 300, 41}, "Total", false},
                      });
  EXPECT_EQ(layout.CellRects[1], (TRect{100, 21, 200, 63}));
}

TEST(HeaderCells, NoCellSizeLaysNothingOut) {
  auto cube = Sales();
  TkuvView& view = cube->CreateView();
  THeaderGeometry g = RowGeometry();
  g.CellSize = 0;
  EXPECT_TRUE(LayoutHeaderCells(view.RowAxis(), g).Cells.empty());
  g.CellSize = 20;
  g.VisibleLevels = 0;  // no field: only the grand total, stretching across
  const THeaderLayout layout = LayoutHeaderCells(view.RowAxis(), g);
  ASSERT_EQ(layout.Cells.size(), 1u);
  EXPECT_EQ(layout.Cells[0].Text, "Total");
}

TEST(HeaderSelection, OuterHeadersAreSelectedThroughTheSectionsTheyCover) {
  std::vector<int32_t> selection;
  ToggleSelection(selection, 2, false);
  ToggleSelection(selection, 5, false);
  ToggleSelection(selection, 5, false);  // a second toggle removes it
  EXPECT_EQ(selection, std::vector<int32_t>{2});
  struct Case {
    int32_t section, levelCount, span, level;
    bool selected;
  } cases[] = {
      {0, 2, 4, 0, true},   // the outer member over sections 0 to 3
      {0, 2, 2, 0, false},  // over 0 and 1 only
      {0, 2, 4, 1, false},  // the last level counts only its own section
      {2, 2, 1, 1, true},   {2, 1, 3, 0, true}, {1, 1, 3, 0, false}, {0, 2, -1, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsSectionSelected(selection, c.section, c.levelCount, c.span, c.level), c.selected)
        << c.section << " " << c.span << " " << c.level;
  ToggleSelection(selection, 7, true);
  EXPECT_EQ(selection, std::vector<int32_t>{7});
}

TEST(HeaderPainting, RowHeadersAreCaptionsOfTheCellPainter) {
  auto cube = Sales();
  TkuvView& view = cube->CreateView();
  view.RowAxis().SetFieldNames({"A", "B"});
  const THeaderLayout layout = LayoutHeaderCells(view.RowAxis(), RowGeometry());
  TScrollableGraphicControl pane;
  auto* painter = NewCOMObject<test::TRecordingCellPainter>();
  IntfPtr<IPainter> held(painter);
  IntfPtr<TGridControlAdapter> adapter(new TGridControlAdapter(&pane, held));
  TRecordingDC dc;
  TCanvas canvas(&dc);
  THeaderPaintOptions options;
  options.ShowSelection = true;
  options.Selection = {1};
  PaintHeaderCells(*adapter, canvas, view.RowAxis(), layout, options);
  ASSERT_EQ(painter->Calls.size(), layout.Cells.size());
  const auto& x = painter->Calls[0];
  EXPECT_EQ(x.Text, "x");
  EXPECT_EQ(x.Rect, (TRect{0, 21, 120, 102}));  // one pixel taller
  EXPECT_EQ(x.State, 4 | 8 | 0x20 | 1);         // covers section 1: selected; first column
  EXPECT_EQ(x.Level, 0);                        // the section number
  EXPECT_EQ(painter->Calls[2].Text, "q");
  EXPECT_EQ(painter->Calls[2].State, 4 | 8 | 1);
  EXPECT_EQ(painter->Calls[3].State, 4 | 8);
  EXPECT_EQ(painter->Calls[8].Text, "Total");
  EXPECT_EQ(painter->Calls[8].Level, 6);
}

}  // namespace
}  // namespace kuv
