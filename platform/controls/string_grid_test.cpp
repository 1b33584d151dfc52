#include "platform/controls/string_grid.h"

#include <gtest/gtest.h>

#include "platform/controls/inplace_edit.h"
#include "platform/controls/input_events.h"
#include "platform/controls/message_queue.h"
#include "platform/graphics/cairo_dc.h"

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
  grid.SetCells(1, 2, "y");
  KeyDown(form, VK_DOWN);  // the editor hands it to the grid and follows, with the new cell's text
  EXPECT_EQ(grid.Row(), 2);
  EXPECT_EQ(grid.InplaceEditor()->BoundsRect(), grid.CellRect(1, 2));
  EXPECT_EQ(grid.InplaceEditor()->Text(), "y");
  grid.HideEditor();
  EXPECT_TRUE(grid.Focused());
}

TEST_F(GridFixture, ScrollBarThumbsShowThePositionAndThePage) {
  grid.SetRowCount(12);  // 11 scrolling rows, 4 in view: the vertical bar only
  EXPECT_EQ(grid.VertScrollBarRect(), (TRect{183, 0, 200, 100}));
  EXPECT_EQ(grid.HorzScrollBarRect(), (TRect{}));
  // The track lies between two 17-pixel arrows: 66 pixels; the thumb is 4/11 of it.
  struct TCase {
    int32_t topRow;
    TRect thumb;
  };
  const TCase cases[] = {{1, {183, 17, 200, 41}}, {4, {183, 35, 200, 59}}, {8, {183, 59, 200, 83}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.topRow);
    grid.SetTopRow(c.topRow);
    EXPECT_EQ(grid.VertScrollFace().Page, 4);
    EXPECT_EQ(grid.VertScrollFace().Range, 11);
    EXPECT_EQ(ScrollThumbRect(grid.VertScrollBarRect(), true, grid.VertScrollFace()), c.thumb);
  }
  grid.SetColCount(10);  // now both: the horizontal bar ends at the vertical one
  EXPECT_EQ(grid.HorzScrollBarRect(), (TRect{0, 83, 183, 100}));
  EXPECT_EQ(grid.VertScrollBarRect(), (TRect{183, 0, 200, 83}));
  // All in view: no thumb; a bar too short for its arrows: none either.
  EXPECT_EQ(ScrollThumbRect({0, 0, 17, 100}, true, {0, 11, 11}), (TRect{}));
  EXPECT_EQ(ScrollThumbRect({0, 0, 17, 40}, true, {0, 1, 11}), (TRect{}));
  // The thumb never shrinks below its minimum.
  EXPECT_EQ(ScrollThumbRect({0, 0, 17, 100}, true, {0, 1, 1000}).Height(), kMinThumbLength);
}

TEST_F(GridFixture, DraggingAFixedLineSizesItsColumnOrRow) {
  struct TCase {
    const char* name;
    TGridOptions options;
    TPoint from, to;
    int32_t col1Width, row1Height;
    TCursor cursor;
  };
  const TCase cases[] = {
      {"column line in the fixed row", goColSizing, {100, 10}, {130, 12}, 80, 20, crHSplit},
      {"not below the minimum", goColSizing, {101, 10}, {20, 10}, 4, 20, crHSplit},
      {"row line in the fixed column", goRowSizing, {10, 40}, {12, 55}, 50, 35, crVSplit},
      {"a line among the data cells", goColSizing | goRowSizing, {100, 30}, {130, 30}, 50, 20, crDefault},
      {"options that do not allow it", goRowSizing, {100, 10}, {130, 10}, 50, 20, crDefault},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    grid.SetColWidths(1, 50);
    grid.SetRowHeights(1, 20);
    grid.SetGridOptions(c.options);
    MouseMove(form, c.from);
    EXPECT_EQ(CurrentCursor(), c.cursor);
    MouseDown(form, TMouseButton::mbLeft, c.from);
    EXPECT_EQ(grid.Sizing(), c.cursor != crDefault);
    MouseMove(form, c.to, ssLeft);
    MouseUp(form, TMouseButton::mbLeft, c.to);
    EXPECT_FALSE(grid.Sizing());
    EXPECT_EQ(grid.ColWidths(1), c.col1Width);
    EXPECT_EQ(grid.RowHeights(1), c.row1Height);
  }
}

// Notes whether its cells were drawn on the window's own surface.
class TSurfaceNotingGrid : public TStringGrid {
 public:
  TDeviceContext* Surface = nullptr;
  int OnSurface = 0, OffScreen = 0;

 protected:
  void DrawCell(int32_t col, int32_t row, const TRect& rect, TGridDrawState state) override {
    ++(Canvas().Handle() == Surface ? OnSurface : OffScreen);
    TStringGrid::DrawCell(col, row, rect, state);
  }
};

// The pixels of a form holding a grid of texts, painted whole and then in part.
std::vector<TColor> PaintedGrid(bool doubleBuffered, int& onSurface, int& offScreen) {
  TCairoDC surface(200, 100);
  TWinControl form;
  form.SetBounds(0, 0, 200, 100);
  form.SetSurface(&surface);
  TSurfaceNotingGrid grid;
  grid.Surface = &surface;
  grid.SetParent(&form);
  grid.SetBounds(0, 0, 200, 100);
  grid.SetRowCount(12);
  for (int32_t row = 0; row < 12; ++row) grid.SetCells(1, row, "r" + std::to_string(row));
  grid.SetDoubleBuffered(doubleBuffered);
  form.HandleNeeded();
  form.Update();
  grid.SetCells(1, 2, "changed");
  grid.InvalidateCell(1, 2);
  ProcessMessages();
  onSurface = grid.OnSurface;
  offScreen = grid.OffScreen;
  std::vector<TColor> pixels;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) pixels.push_back(surface.GetPixel(x, y));
  return pixels;
}

TEST(StringGrid, DoubleBufferedPaintsThroughAnOffScreenBitmapToTheSamePixels) {
  int onSurface = 0, offScreen = 0;
  std::vector<TColor> direct = PaintedGrid(false, onSurface, offScreen);
  EXPECT_GT(onSurface, 0);
  EXPECT_EQ(offScreen, 0);
  std::vector<TColor> buffered = PaintedGrid(true, onSurface, offScreen);
  EXPECT_EQ(onSurface, 0);
  EXPECT_GT(offScreen, 0);
  EXPECT_TRUE(buffered == direct);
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
