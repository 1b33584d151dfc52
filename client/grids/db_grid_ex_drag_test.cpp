/*
 * Sends mouse presses, moves and releases to a form holding the sales grid and checks what
 * dragging titles does to drop marks, column order, sort keys, scrolling and grouping. One bench
 * shows the form and reads the title states out of a paint pass; the other adds the grouping panel
 * and performs a whole drag in one call. A drag needs its steps in order: press, a move past the
 * threshold, a move onto the drop point, release. The last two tests leave dragging aside and
 * check how column widths are fitted to the client width.
 */
#include <gtest/gtest.h>

#include <map>

#include "client/grids/db_grid_ex.h"
#include "client/grids/db_grid_panels.h"
#include "client/grids/grid_fixture_for_tests.h"
#include "client/grids/proportional_widths.h"
#include "client/ui/grid_cell_data.h"
#include "platform/controls/input_events.h"
#include "platform/controls/top_level_windows.h"

namespace kuv {
namespace {

// The sales grid shown on the screen, where the drag manager finds its
// targets. Titles from y 0 to 23.
struct TDragBench : test::TExGridOverSales<> {
  explicit TDragBench(int32_t rows = 10) : TExGridOverSales(rows) { Setup(); }
  explicit TDragBench(std::unique_ptr<TkuvRecordset> rs) : TExGridOverSales(std::move(rs)) { Setup(); }
  // Runs before the base destroys the form, so the active window is let go while the form still
  // exists.
  ~TDragBench() { SetActiveWindow(nullptr); }
  void Setup() {
    Bind();
    ShowTopLevelWindow(form, true);
  }
  // The state of each title as the painter reads it, by data column.
  std::map<int32_t, int32_t> TitleStates() {
    std::map<int32_t, int32_t> states;
    // The handler holds a reference to the local map, so it must be removed before this method
    // returns; a later paint would otherwise write through a dangling reference.
    grid.OnChangeDrawing = [&](TDBGridEx&, int32_t col, int32_t row, int32_t state, bool&, TColor&, TColor&) {
      if (row == 0 && col >= 0) states[col] = state;
    };
    Paint();
    grid.OnChangeDrawing = nullptr;
    return states;
  }
  std::vector<std::string> Order() {
    std::vector<std::string> names;
    for (TColumn* column : grid.VisibleColumns()) names.push_back(column->FieldName());
    return names;
  }
};

using Names = std::vector<std::string>;
// Masks off the other state bits, so that the comparisons below look at the drop and press marks
// alone.
constexpr int32_t kMarks = kCellDropLeft | kCellDropRight | kCellPressed;

// VENDA is pressed at x 40 and released at x 150. That is past PRODUTO's middle of 146, so the
// drop counts as its right half and VENDA lands after it; at x 100 the same title is marked on its
// left.
TEST(DBGridExDrag, ATitleDraggedOverAnotherMarksTheHalfItWouldDropOnAndDropsTheColumnThere) {
  TDragBench t;
  t.grid.SortFields = {"VENDA", "PRODUTO"};
  MouseDown(t.form, TMouseButton::mbLeft, {40, 10});
  EXPECT_EQ(t.TitleStates()[0] & kMarks, kCellPressed) << "pressed, not yet dragged";
  MouseMove(t.form, {42, 12});  // within the drag threshold, over its own title
  EXPECT_FALSE(t.grid.Dragging());
  EXPECT_EQ(t.grid.DropTarget(), -1);
  MouseMove(t.form, {200, 10});  // PRODUTO's right half (its middle is 146)
  ASSERT_TRUE(t.grid.Dragging());
  auto states = t.TitleStates();
  EXPECT_EQ(states[0] & kMarks, 0) << "a dragged title is not drawn pressed";
  EXPECT_EQ(states[1] & kMarks, kCellDropRight);
  EXPECT_EQ(states[2] & kMarks, 0);
  MouseMove(t.form, {100, 10});
  EXPECT_EQ(t.TitleStates()[1] & kMarks, kCellDropLeft);
  MouseMove(t.form, {60, 10});  // back over its own title: no target
  EXPECT_EQ(t.grid.DropTarget(), -1);
  MouseMove(t.form, {150, 10});
  MouseUp(t.form, TMouseButton::mbLeft, {150, 10});
  EXPECT_EQ(t.Order(), (Names{"PRODUTO", "VENDA", "VALOR"}));
  EXPECT_EQ(t.grid.SortFields, (Names{"PRODUTO", "VENDA"})) << "the sort keys follow the columns";
  states = t.TitleStates();
  // Indexing the map gives 0 for a title that was not painted, so this proves the absence of marks
  // and not that the three titles were drawn.
  for (int32_t col : {0, 1, 2}) EXPECT_EQ(states[col] & kMarks, 0) << col;
  EXPECT_EQ(t.grid.MouseDownColumn(), -1);
}

// Over the rows DragOver still accepts the grid as source but sets no target, so DragDrop forgets
// the pressed title and returns without moving a column. The second half moves 3 pixels, which
// stays a click and sorts.
TEST(DBGridExDrag, ATitleDroppedWhereNothingTakesItStaysAndAClickStillSorts) {
  TDragBench t;
  MouseDown(t.form, TMouseButton::mbLeft, {40, 10});
  MouseMove(t.form, {150, 10});
  MouseMove(t.form, {150, 120});  // over the rows
  EXPECT_EQ(t.grid.DropTarget(), -1);
  MouseUp(t.form, TMouseButton::mbLeft, {150, 120});
  EXPECT_EQ(t.Order(), (Names{"VENDA", "PRODUTO", "VALOR"}));
  EXPECT_TRUE(t.grid.SortFields.empty()) << "a drag is no click";
  EXPECT_EQ(t.TitleStates()[0] & kMarks, 0);
  MouseDown(t.form, TMouseButton::mbLeft, {40, 10});
  MouseMove(t.form, {43, 10});
  MouseUp(t.form, TMouseButton::mbLeft, {43, 10});
  EXPECT_EQ(t.grid.SortFields, Names{"VENDA"});
}

TEST(DBGridExDrag, NearAnEdgeTheColumnsScrollEveryTickUntilTheEnd) {
  TDragBench t;
  // With the client from 1 to 199 and an edge of 10 pixels, the columns scroll right from x 189 on
  // and left below x 11. Hence 150 gives 0, 192 gives 1 and 5 gives -1.
  t.grid.SetBounds(0, 0, 200, 200);  // VALOR lies beyond the right edge (client 1 to 199)
  MouseDown(t.form, TMouseButton::mbLeft, {40, 10});
  MouseMove(t.form, {150, 10});
  EXPECT_EQ(t.grid.AutoScrollDirection(), 0);
  MouseMove(t.form, {192, 10});
  EXPECT_EQ(t.grid.AutoScrollDirection(), 1);
  ASSERT_EQ(t.grid.LeftCol(), 1);
  // The timer message is sent by hand, so the test neither waits for the 400 ms nor depends on the
  // clock.
  auto tick = [&] { t.grid.Perform(WM_TIMER, TDBGridEx::kAutoScrollTimer); };
  tick();
  EXPECT_EQ(t.grid.LeftCol(), 2);
  // More ticks than there are columns to scroll: the surplus ones must change nothing once the
  // last column shows.
  for (int32_t i = 0; i < 5; ++i) tick();
  EXPECT_EQ(t.grid.LeftCol() + t.grid.VisibleColCount(), t.grid.ColCount()) << "the last column shows whole: the end";
  MouseMove(t.form, {5, 10});  // over the indicator's title, at the left edge
  EXPECT_EQ(t.grid.AutoScrollDirection(), -1);
  EXPECT_EQ(t.grid.DropTarget(), -1) << "the indicator takes no column";
  for (int32_t i = 0; i < 5; ++i) tick();
  EXPECT_EQ(t.grid.LeftCol(), 1);
  MouseUp(t.form, TMouseButton::mbLeft, {5, 10});
  EXPECT_EQ(t.grid.AutoScrollDirection(), 0);
}

// The grouping panel below the grid, at y 200 of the form.
struct TPanelBench : TDragBench {
  TDBGridGrouppingPanel panel;
  explicit TPanelBench(std::unique_ptr<TkuvRecordset> rs = test::Sales(4)) : TDragBench(std::move(rs)) {
    panel.SetParent(&form);
    panel.SetBounds(0, 200, 400, 30);
    panel.SetMinHeight(30);
    grid.SetGrouppingPanel(&panel);
  }
  // The centre of a chip in form coordinates: item bounds are relative to the panel, which starts
  // at y 200. A negative dx picks a point in the left half, a positive one in the right half.
  TPoint Chip(int32_t i, int32_t dx = 0) {
    const TRect& b = panel.Item(i).Bounds;
    return {(b.Left + b.Right) / 2 + dx, 200 + (b.Top + b.Bottom) / 2};
  }
  // The point in between must lie beyond the drag threshold, so that the drag has begun before the
  // last move; that move sets the drop target the release then uses. All three points are computed
  // before the press, from the layout as it stands then.
  void Drag(TPoint from, TPoint over, TPoint to) {
    MouseDown(form, TMouseButton::mbLeft, from);
    MouseMove(form, over);
    MouseMove(form, to);
    MouseUp(form, TMouseButton::mbLeft, to);
  }
};

TEST(DBGridExDrag, TitlesDraggedOntoTheGrouppingPanelGroupTheRowsAndItsChipsDraggedBackUngroup) {
  TPanelBench t;
  // Onto the empty panel: grouped by PRODUTO, whose column goes, as "_level"'s does.
  t.Drag({100, 10}, {100, 150}, {50, 210});
  EXPECT_EQ(t.grid.GroupFields, Names{"PRODUTO"});
  ASSERT_EQ(t.panel.ItemCount(), 1);
  EXPECT_EQ(t.panel.Item(0).Key, "PRODUTO");
  // With PRODUTO's column gone VALOR takes its place, so the next drag presses the same point, x
  // 100, and picks up VALOR.
  EXPECT_EQ(t.Order(), (Names{"VENDA", "VALOR"}));
  t.view.First();
  EXPECT_FALSE(t.view.FieldByName("_level").IsNull()) << "a group row leads";
  // VALOR onto the chip's left half: the outer group.
  t.Drag({100, 10}, {100, 150}, t.Chip(0, -5));
  EXPECT_EQ(t.grid.GroupFields, (Names{"VALOR", "PRODUTO"}));
  EXPECT_EQ(t.Order(), Names{"VENDA"});
  // The chips reorder: PRODUTO onto VALOR's left half.
  t.Drag(t.Chip(1), t.Chip(1, 8), t.Chip(0, -5));
  EXPECT_EQ(t.grid.GroupFields, (Names{"PRODUTO", "VALOR"}));
  // VALOR's chip onto VENDA's left half: ungrouped, its column shown before VENDA.
  t.Drag(t.Chip(1), {30, 100}, {30, 10});
  EXPECT_EQ(t.grid.GroupFields, Names{"PRODUTO"});
  EXPECT_EQ(t.Order(), (Names{"VALOR", "VENDA"}));
  // The last one back, onto VALOR's right half: no grouping, no "_level". The
  // view reopens without it, its fields in their first order, and PRODUTO
  // goes after VALOR.
  t.Drag(t.Chip(0), {30, 100}, {80, 10});
  EXPECT_TRUE(t.grid.GroupFields.empty());
  EXPECT_EQ(t.panel.ItemCount(), 0);
  EXPECT_EQ(t.view.FindField("_level"), nullptr);
  EXPECT_EQ(t.Order(), (Names{"VENDA", "VALOR", "PRODUTO"}));
}

TEST(DBGridExDrag, TheGrouppingPanelRefusesTitlesOfFieldsWithoutASize) {
  auto rs = test::Table({{"VENDA", 'N', 10}, {"FOTO", 'I'}}, {{Variant(1), Variant()}});
  for (int32_t i = 0; i < 2; ++i) rs->FieldDef(i).Flags = 0x01;  // visible
  TPanelBench t(std::move(rs));  // FOTO, a picture, from x 84
  MouseDown(t.form, TMouseButton::mbLeft, {100, 10});
  MouseMove(t.form, {100, 150});
  MouseMove(t.form, {50, 210});
  // Looked at before the release, so that the refusal is seen while the title hovers and not just
  // in the outcome of the drop.
  EXPECT_EQ(t.panel.DropTarget(), -1);
  MouseUp(t.form, TMouseButton::mbLeft, {50, 210});
  EXPECT_TRUE(t.grid.GroupFields.empty());
}

TEST(DBGridExWidths, ProportionalWidthsFillTheWidthAndAddUpToIt) {
  struct TCase {
    std::vector<int32_t> Widths;
    int32_t Available;
    std::vector<int32_t> Fitted;
  };
  // The fitted widths must add up exactly. For {1, 1, 1} in 10 the running edges 3.33, 6.67 and 10
  // round to 3, 7 and 10, which gives 3, 4, 3. Widths that are all zero have no proportions and
  // stay zero, and with no width available the columns keep their own.
  const TCase cases[] = {
      {{25, 75}, 400, {100, 300}},   {{25, 75}, 401, {100, 301}}, {{64, 124, 64}, 378, {96, 186, 96}},
      {{1, 1, 1}, 10, {3, 4, 3}},    {{0, 0}, 300, {0, 0}},       {{50, 50}, 0, {50, 50}},
      {{100}, 37, {37}},
  };
  for (const TCase& c : cases) EXPECT_EQ(ProportionalWidths(c.Widths, c.Available), c.Fitted) << c.Available;
}

TEST(DBGridExWidths, ByDefaultTheColumnsFillTheClientWidthInTheirProportionsWithoutAHorizontalBar) {
  test::TGridOverSales<TDBGridEx> t;
  t.Bind();
  using O = TDBGridExOption;
  EXPECT_EQ(t.grid.Options(), Opt(O::dgeTitles) | Opt(O::dgeProportionalColResize) | Opt(O::dgeFooter) |
                                  Opt(O::dgeShowFocus));
  EXPECT_EQ(t.grid.IndicatorOffset(), 0);
  EXPECT_EQ(t.grid.ScrollBars(), TScrollStyle::ssNone);
  auto widths = [&] {
    std::vector<int32_t> w;
    for (int32_t c = 0; c < t.grid.ColCount(); ++c) w.push_back(t.grid.ColWidths(c));
    return w;
  };
  // The widths the columns ask for, as opposed to those the grid lays out. Both sizes are checked
  // against this one list, so a resize must not write fitted widths back into the columns;
  // switching the option off brings the same list back.
  std::vector<int32_t> own;
  for (TColumn* column : t.grid.VisibleColumns()) own.push_back(column->Width());
  EXPECT_EQ(widths(), ProportionalWidths(own, t.grid.GridClientRect().Width()));
  t.grid.SetBounds(0, 0, 200, 200);
  EXPECT_EQ(widths(), ProportionalWidths(own, t.grid.GridClientRect().Width()));
  EXPECT_EQ(t.grid.GridClientRect().Width(), 200 - 2 * t.grid.BorderWidth());
  t.grid.SetOptions(t.grid.Options() & ~Opt(O::dgeProportionalColResize));
  EXPECT_EQ(widths(), own);
  EXPECT_EQ(t.grid.ScrollBars(), TScrollStyle::ssHorizontal);
}

}  // namespace
}  // namespace kuv
