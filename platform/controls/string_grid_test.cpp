#include "platform/controls/string_grid.h"

#include <gtest/gtest.h>

#include "platform/controls/inplace_edit.h"
#include "platform/controls/input_events.h"

namespace kuv {
namespace {

// A 4 x 5 grid (one fixed row and column) of 50 x 20 cells in a form.
struct GridFixture : ::testing::Test {
  TWinControl form;
  TStringGrid grid;
  GridFixture() {
    form.SetBounds(0, 0, 400, 300);
    grid.SetParent(&form);
    grid.SetColCount(4);
    grid.SetRowCount(5);
    grid.SetDefaultColWidth(50);
    grid.SetDefaultRowHeight(20);
    grid.SetBounds(0, 0, 200, 100);
    grid.SetFocus();
  }
};

TEST_F(GridFixture, CellRectanglesScrollAndMouseToCell) {
  EXPECT_EQ(grid.CellRect(2, 1), (TRect{100, 20, 150, 40}));
  // 100 pixels show the fixed row and four data rows: all of them, no bar.
  EXPECT_EQ(grid.GridClientRect(), (TRect{0, 0, 200, 100}));
  grid.SetRowCount(8);
  EXPECT_EQ(grid.GridClientRect().Right, 200 - 17);  // the vertical bar appears
  EXPECT_EQ(grid.MouseCoord(120, 45), (TGridCoord{2, 2}));
  EXPECT_EQ(grid.MouseCoord(199, 45), (TGridCoord{}));  // over the bar
  grid.SetRow(7);  // scrolled into view: rows 4 to 7 below the fixed row
  EXPECT_EQ(grid.TopRow(), 4);
  EXPECT_EQ(grid.CellRect(1, 3), (TRect{}));
  EXPECT_EQ(grid.CellRect(1, 0), (TRect{50, 0, 100, 20}));  // fixed rows stay
  EXPECT_EQ(grid.MouseCoord(60, 25), (TGridCoord{1, 4}));
  grid.SetBorderWidth(1);
  EXPECT_EQ(grid.CellRect(0, 0), (TRect{1, 1, 51, 21}));
}

TEST_F(GridFixture, KeysMoveTheCurrentCellAndRangeSelectionFollowsTheMouse) {
  KeyDown(form, VK_RIGHT);
  KeyDown(form, VK_DOWN);
  EXPECT_EQ((TGridCoord{grid.Col(), grid.Row()}), (TGridCoord{2, 2}));
  KeyDown(form, VK_UP);
  KeyDown(form, VK_UP);  // the fixed row is not entered
  EXPECT_EQ(grid.Row(), 1);
  grid.SetGridOptions(goRangeSelect);
  MouseDown(form, TMouseButton::mbLeft, {60, 25});
  EXPECT_EQ(grid.GridState(), TGridState::gsSelecting);
  MouseMove(form, {160, 65}, ssLeft);
  MouseUp(form, TMouseButton::mbLeft, {160, 65});
  EXPECT_EQ(grid.Selection(), (TGridRect{1, 1, 3, 3}));
  EXPECT_EQ(grid.GridState(), TGridState::gsNormal);
}

TEST_F(GridFixture, TypingShowsTheEditorWhichWritesTheCell) {
  grid.SetCells(1, 1, "x");
  TypeChar(form, 'a');  // editing is off: nothing
  EXPECT_FALSE(grid.EditorMode());
  grid.SetGridOptions(goEditing);
  TypeChar(form, 'a');
  ASSERT_TRUE(grid.EditorMode());
  EXPECT_EQ(grid.Cells(1, 1), "xa");
  EXPECT_TRUE(grid.InplaceEditor()->Focused());
  EXPECT_EQ(grid.InplaceEditor()->BoundsRect(), grid.CellRect(1, 1));
  TypeChar(form, VK_BACK);
  TypeChar(form, VK_BACK);
  EXPECT_EQ(grid.Cells(1, 1), "");
  KeyDown(form, VK_DOWN);  // the editor hands it to the grid and follows
  EXPECT_EQ(grid.Row(), 2);
  EXPECT_EQ(grid.InplaceEditor()->BoundsRect(), grid.CellRect(1, 2));
  grid.HideEditor();
  EXPECT_TRUE(grid.Focused());
}

TEST_F(GridFixture, DeletingARowMovesTheCellsBelowUp) {
  for (int32_t row = 1; row < 5; ++row) grid.SetCells(1, row, std::to_string(row));
  grid.DeleteRow(2);
  EXPECT_EQ(grid.RowCount(), 4);
  EXPECT_EQ(grid.Cells(1, 2), "3");
  EXPECT_EQ(grid.Cells(1, 3), "4");
  EXPECT_THROW(grid.SetCells(1, 4, "x"), Exception);
  EXPECT_EQ(grid.Cells(9, 9), "");
}

}  // namespace
}  // namespace kuv
