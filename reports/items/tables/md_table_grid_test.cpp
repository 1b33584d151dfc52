/*
 * Checks how a table's counts turn into grid regions and how a single grid cell maps back to an
 * area, a region, an item index and a kind of row. Shape builders supply the counts by hand, so
 * nothing here depends on a real table. LayOutTableGrid makes the grid; then either Regions prints
 * its rectangles to be compared as text, or ExpectCells asks TableCellInfo about chosen cells. The
 * cell tests start from the same shapes, so an expected cell can be worked out from the rectangles
 * in the layout test.
 */
#include "reports/items/tables/md_table_grid.h"

#include <gtest/gtest.h>

#include <string>

namespace kuv::Reports {
namespace {

std::string Shown(const TGridRect& r) {
  // Right and Bottom are exclusive: 0,0,2,1 covers columns 0 and 1 of row 0. A rectangle without
  // width or height covers no cell, so where it lies is not compared.
  if (r.Left == r.Right || r.Top == r.Bottom) return "-";
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom);
}

// The six regions of an area, "-" for an empty one.
std::string Regions(const TMDTableGrid& grid, int32_t code) {
  std::string text;
  // An empty region still prints "-", so the place of a rectangle in the text, counted from 1, is
  // the Part a cell in it reports.
  for (const TGridRect& region : grid.Regions[code - acCols]) text += (text.empty() ? "" : " ") + Shown(region);
  return text;
}

// A list table: 2 cols, 1 datacols, 2 data items; one total row.
TMDTableShape ListShape() {
  TMDTableShape s;
  s.Cols = 2, s.DataCols = 1, s.Data = 2;
  // One row of each kind makes 3 grid rows; the columns are 2 + 1 + 2 = 5.
  s.HeaderRows = 1, s.MeasureRows = 1, s.TotalRows = 1;
  return s;
}

// Measures down: 1 cols, 2 rows, 3 data items; one total per measure.
TMDTableShape DownShape() {
  TMDTableShape s;
  s.Cols = 1, s.Rows = 2, s.Data = 3;
  // Each rows item takes a header row and each measure a row of its own: 2 + 3 + 3 = 8 rows. The 4
  // columns are the cols item, the measure captions, the values and the row total.
  s.HeaderRows = 2, s.MeasureRows = 3, s.TotalRows = 3;
  return s;
}

// Measures across: 1 cols, 1 datacols, 1 rows, 2 data items, one break.
TMDTableShape AcrossShape() {
  TMDTableShape s;
  s.Cols = 1, s.DataCols = 1, s.Rows = 1, s.Data = 2;
  // The second header row is for the measures' captions, under the rows item. With the break that
  // makes 5 rows; the columns are 1 + 1 + 2, and 2 more for the totals of the two measures.
  s.HeaderRows = 2, s.MeasureRows = 1, s.TotalRows = 1, s.Breaks = 1;
  s.Axe = maCols;
  return s;
}

struct LayoutCase {
  const char* Name;
  TMDTableShape Shape;
  int32_t Cols, Rows;
  const char* ColsArea;
  const char* RowsArea;
  const char* DataArea;
  const char* DataColsArea;
};

// Works on a copy of the shape. Title and break add a row each, so the list table grows from 3
// rows to 5: title 0, header 1, break 2, data 3, total 4.
TMDTableShape WithTitleAndBreak(TMDTableShape s) {
  s.Title = true;
  s.Breaks = 1;
  return s;
}

// Mode and row count are separate inputs and have to agree: the mode decides on the total columns,
// the count on the total rows. With stNone and 0, the measures-down grid shrinks from 4 by 8 to 3
// by 5.
TMDTableShape WithTotals(TMDTableShape s, TShowTotals totals, int32_t rows) {
  s.ShowTotals = totals;
  s.TotalRows = rows;
  return s;
}

TEST(TableGrid, RegionsOfEachLayout) {
  const LayoutCase cases[] = {
      {"list", ListShape(), 5, 3, "0,0,2,1 0,1,2,2 0,2,2,3 - - -", "- - - - - -", "3,0,5,1 3,1,5,2 3,2,5,3 - - -",
       "2,0,3,1 2,1,3,2 2,2,3,3 - - -"},
      {"list, title and break", WithTitleAndBreak(ListShape()), 5, 5, "0,1,2,2 0,3,2,4 0,4,2,5 - - -",
       "- - - - - -", "3,1,5,2 3,3,5,4 3,4,5,5 - - -", "2,1,3,2 2,3,3,4 2,4,3,5 - - -"},
      {"measures down", DownShape(), 4, 8, "0,0,1,2 0,2,1,5 0,5,1,8 - - -", "1,0,2,2 2,0,3,2 3,0,4,2 - - -",
       "1,2,2,8 2,2,3,5 3,5,4,8 3,2,4,5 2,5,3,8 -", "- - - - - -"},
      {"measures down, title and break", WithTitleAndBreak(DownShape()), 4, 10, "0,1,1,3 0,4,1,7 0,7,1,10 - - -",
       "1,1,2,3 2,1,3,3 3,1,4,3 - - -", "1,4,2,10 2,4,3,7 3,7,4,10 3,4,4,7 2,7,3,10 -", "- - - - - -"},
      // stCols: no total rows, the total column stays.
      {"measures down, total columns", WithTotals(DownShape(), stCols, 0), 4, 5, "0,0,1,2 0,2,1,5 - - - -",
       "1,0,2,2 2,0,3,2 3,0,4,2 - - -", "1,2,2,5 2,2,3,5 - 3,2,4,5 - -", "- - - - - -"},
      {"measures down, no totals", WithTotals(DownShape(), stNone, 0), 3, 5, "0,0,1,2 0,2,1,5 - - - -",
       "1,0,2,2 2,0,3,2 - - - -", "1,2,2,5 2,2,3,5 - - - -", "- - - - - -"},
      // The measures' captions and the corner stay in the header rows; the
      // break sits on row 2.
      {"measures across, break", AcrossShape(), 6, 5, "0,0,1,2 0,3,1,4 0,4,1,5 - - -", "- 2,0,4,1 - - - -",
       "2,1,4,2 2,3,4,4 4,4,6,5 4,3,6,4 2,4,4,5 4,0,6,2", "1,0,2,2 1,3,2,4 1,4,2,5 - - -"},
      {"measures across, total rows only", WithTotals(AcrossShape(), stRows, 1), 4, 5, "0,0,1,2 0,3,1,4 0,4,1,5 - - -",
       "- 2,0,4,1 - - - -", "2,1,4,2 2,3,4,4 - - 2,4,4,5 -", "1,0,2,2 1,3,2,4 1,4,2,5 - - -"},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TMDTableGrid grid = LayOutTableGrid(c.Shape);
    EXPECT_EQ(grid.ColCount, c.Cols);
    EXPECT_EQ(grid.RowCount, c.Rows);
    EXPECT_EQ(Regions(grid, acCols), c.ColsArea);
    EXPECT_EQ(Regions(grid, acRows), c.RowsArea);
    EXPECT_EQ(Regions(grid, acData), c.DataArea);
    EXPECT_EQ(Regions(grid, acDataCols), c.DataColsArea);
  }
}

// Expected holds Area, Part, Index and Kind in this order. In the cases below, Kind is 0 in header
// rows, 1 in data rows and 2 in total rows; a cell without an item has Index -1.
struct CellCase {
  int32_t Col, Row, Sizing;
  TMDCellInfo Expected;
};

void ExpectCells(const TMDTableShape& shape, std::initializer_list<CellCase> cases) {
  const TMDTableGrid grid = LayOutTableGrid(shape);
  for (const CellCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Col) + "," + std::to_string(c.Row) + " sizing " + std::to_string(c.Sizing));
    const TMDCellInfo info = TableCellInfo(shape, grid, c.Col, c.Row, c.Sizing);
    EXPECT_EQ(info.Area, c.Expected.Area);
    EXPECT_EQ(info.Part, c.Expected.Part);
    EXPECT_EQ(info.Index, c.Expected.Index);
    EXPECT_EQ(info.Kind, c.Expected.Kind);
  }
}

TEST(TableGrid, CellsOfAListTable) {
  // Cell 2,2 lies in the third datacols region, 2,2,3,3, at column offset 0, which gives Part 3
  // and Index 0.
  ExpectCells(ListShape(), {
                               {1, 0, 0, {acCols, 1, 1, 0}},
                               {0, 1, 0, {acCols, 2, 0, 1}},
                               {2, 2, 0, {acDataCols, 3, 0, 2}},
                               {4, 1, 0, {acData, 2, 1, 1}},
                               {5, 1, 0, {acNone, 0, -1, 1}},  // beyond the last column
                           });
}

TEST(TableGrid, CellsOfACrossTableWithMeasuresDown) {
  // With measures down, a data cell's Index comes from its row: 3,6 is one row below the top of
  // region 3,5,4,8, so it belongs to measure 1.
  ExpectCells(DownShape(), {
                               {1, 3, 0, {acData, 1, 1, 1}},   // measure captions, one per row
                               {1, 7, 0, {acData, 1, 2, 2}},   // row offset 5 modulo 3
                               {3, 3, 0, {acData, 4, 1, 1}},   // the row total replaces nothing else
                               {3, 6, 0, {acData, 3, 1, 2}},
                               {2, 6, 0, {acData, 5, 1, 2}},   // column total
                               {2, 1, 0, {acRows, 2, 1, 0}},
                               {3, 0, 0, {acRows, 3, 0, 0}},
                               {0, 6, 0, {acCols, 3, 0, 2}},
                           });
  // With a title, row 0 is the title's.
  ExpectCells(WithTitleAndBreak(DownShape()), {{2, 0, 0, {acNone, 1, -1, 0}}, {0, 3, 0, {acNone, 0, -1, 1}}});
}

TEST(TableGrid, CellsOfACrossTableWithMeasuresAcross) {
  // With measures across, the column gives the Index instead: 5,4 is one column into region
  // 4,4,6,5, so it is measure 1.
  ExpectCells(AcrossShape(), {
                                 {3, 1, 0, {acData, 1, 1, 0}},
                                 {3, 0, 0, {acRows, 2, 0, 0}},
                                 {3, 0, 1, {acData, 2, 1, 0}},  // widths come from the measures
                                 {5, 0, 0, {acData, 6, 1, 0}},
                                 {5, 4, 0, {acData, 3, 1, 2}},
                                 {4, 2, 0, {acNone, 0, -1, 1}},  // the break's row
                             });
}

TEST(TableGrid, ARegionWithoutItemsGivesNoArea) {
  TMDTableShape shape = DownShape();
  shape.Data = 0;  // the cells column is laid out even without measures
  shape.MeasureRows = 1;
  // The cell is inside the grid, but there is no measure to index, so it reads the same as a cell
  // beyond the last column.
  ExpectCells(shape, {{2, 2, 0, {acNone, 0, -1, 1}}});
  ExpectCells(TMDTableShape{}, {{0, 0, 0, {acNone, 0, -1, 1}}});
}

}  // namespace
}  // namespace kuv::Reports
