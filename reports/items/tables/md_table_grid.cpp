/*
 * Computes the designer grid of a table from its item counts and settings, and maps a cell back to
 * the item it stands for. The layout first places the regions as if there were neither title nor
 * breaks: the column areas, then, when there are row items, the rows and data areas with the
 * measures down or across. A last step shifts the regions down. The lookup needs the grid made
 * from the same shape. Parts that a table lacks are empty rectangles, which hold no cell.
 */
#include "reports/items/tables/md_table_grid.h"

#include <algorithm>

namespace kuv::Reports {

namespace {

// In the order of the area codes less 2, because the lookup reads Regions[area - acCols].
enum : int { kCols, kRows, kData, kDataCols };

TGridRect Cells(int32_t left, int32_t top, int32_t right, int32_t bottom) { return {left, top, right, bottom}; }

void MoveDown(TGridRect& region, int32_t rows) {
  region.Top += rows;
  region.Bottom += rows;
}

bool TotalColumns(TShowTotals totals) { return totals == stBoth || totals == stCols; }

// The cols area and, in columns C to n, the datacols area: caption, cells
// and totals in the header, data and total rows.
void LayOutColumns(const TMDTableShape& s, TMDTableGrid& grid) {
  // With 2 cols, 1 datacols and one header, measure and total row each, c = 1, d = 2 and n = 3:
  // the datacols caption is cell 2, 0, its cells are at 2, 1 and its totals at 2, 2.
  const int32_t c = s.HeaderRows, d = c + s.MeasureRows, n = s.Cols + s.DataCols;
  auto place = [&](int area, int32_t left, int32_t right) {
    grid.Regions[area][trCaption] = Cells(left, 0, right, c);
    grid.Regions[area][trCells] = Cells(left, c, right, d);
    grid.Regions[area][trTotals] = Cells(left, d, right, d + s.TotalRows);
  };
  place(kCols, 0, s.Cols);
  place(kDataCols, s.Cols, n);
  // In a list table the data items are further columns to the right. With row items, one of the
  // next two functions places them instead.
  if (s.Rows == 0) place(kData, n, n + s.Data);
}

void LayOutMeasuresDown(const TMDTableShape& s, TMDTableGrid& grid) {
  const int32_t c = s.HeaderRows, d = c + s.MeasureRows, n = s.Cols + s.DataCols, T = s.TotalRows;
  // Without measures the caption gets width 0 and so matches no cell.
  const int32_t w = s.Data >= 1 ? 1 : 0;
  const bool totalColumn = TotalColumns(s.ShowTotals);
  // Column n holds the captions, n + 1 the cells and n + 2 the totals, if shown. One column item
  // and stBoth give 1 + 2 + 1 = 4 columns.
  grid.ColCount = n + 2 + (totalColumn ? 1 : 0);
  TGridRect* data = grid.Regions[kData];
  data[trCaption] = Cells(n, c, n + w, d + T);
  data[trCells] = Cells(n + 1, c, n + 2, d);
  if (s.ShowTotals != stNone) {
    const int32_t F = totalColumn ? 1 : 0;
    data[trTotals] = Cells(n + 2, d, n + 2 + F, d + T);
    data[trRowTotal] = Cells(n + 2, c, n + 2 + F, d);
    data[trColTotal] = Cells(n + 1, d, n + 2, d + T);
  }
  TGridRect* rows = grid.Regions[kRows];
  rows[trCaption] = Cells(n, 0, n + 1, c);
  rows[trCells] = Cells(n + 1, 0, n + 2, c);
  if (totalColumn) rows[trTotals] = Cells(n + 2, 0, n + 3, c);
}

void LayOutMeasuresAcross(const TMDTableShape& s, TMDTableGrid& grid) {
  const int32_t c = s.HeaderRows, n = s.Cols + s.DataCols, D = s.Data, T = s.TotalRows;
  const int32_t w = D >= 1 ? 1 : 0;
  const bool totalColumns = TotalColumns(s.ShowTotals);
  // Total columns repeat every measure, so 1 column before them and 2 measures with stBoth give 1
  // + 4 = 5. Without measures one column still remains for the data area.
  grid.ColCount = n + std::max(1, s.ShowTotals == stRows || s.ShowTotals == stNone ? D : 2 * D);
  TGridRect* data = grid.Regions[kData];
  data[trCaption] = Cells(n, c - w, n + D, c);
  data[trCells] = Cells(n, c, n + D, c + w);
  if (s.ShowTotals != stNone) {
    const int32_t F = totalColumns ? D : 0;
    data[trTotals] = Cells(n + D, c + w, n + D + F, c + w + T);
    data[trRowTotal] = Cells(n + D, c, n + D + F, c + w);
    data[trColTotal] = Cells(n, c + w, n + D, c + w + T);
    data[trCorner] = Cells(n + D, 0, n + D + F, c);
  }
  // Stops one row short of the header's end, where the measures' captions stand.
  grid.Regions[kRows][trCells] = Cells(n, 0, n + D, c - 1);
}

// The title takes row 0; the breaks sit between the header rows and the
// data rows. The regions in the header rows move down with the title
// only, the others with the title and the breaks. The measures' captions
// and the corner of a table with the measures across belong to the
// header rows, so they stay there when the table has breaks.
void MakeRoomForTitleAndBreaks(const TMDTableShape& s, TMDTableGrid& grid) {
  // With a title and 2 breaks, t = 1 and k = 3: a caption in row 0 goes to row 1, and cells in row
  // 1 go to row 4.
  const int32_t t = s.Title ? 1 : 0, k = s.Breaks + t;
  const bool list = s.Rows == 0, across = !list && s.Axe == maCols;
  for (int area : {kCols, kDataCols}) {
    MoveDown(grid.Regions[area][trCaption], t);
    MoveDown(grid.Regions[area][trCells], k);
    MoveDown(grid.Regions[area][trTotals], k);
  }
  for (int region : {trCaption, trCells, trTotals}) MoveDown(grid.Regions[kRows][region], t);
  for (int region = 0; region < kTableRegionCount; ++region) {
    const bool header = list ? region == trCaption : across && (region == trCaption || region == trCorner);
    MoveDown(grid.Regions[kData][region], header ? t : k);
  }
}

}  // namespace

TMDTableGrid LayOutTableGrid(const TMDTableShape& shape) {
  TMDTableGrid grid;
  grid.RowCount = shape.Breaks + shape.HeaderRows + shape.MeasureRows + shape.TotalRows + (shape.Title ? 1 : 0);
  // The count for a list table; either layout for row items replaces it.
  grid.ColCount = shape.Cols + shape.Data + shape.DataCols;
  LayOutColumns(shape, grid);
  if (shape.Rows > 0) {
    if (shape.Axe == maRows)
      LayOutMeasuresDown(shape, grid);
    else
      LayOutMeasuresAcross(shape, grid);
  }
  // Has to come last, as the layouts above count rows from 0 and would overwrite shifted regions.
  MakeRoomForTitleAndBreaks(shape, grid);
  return grid;
}

namespace {

// The part and region of an area holding the cell; part 0 when none does.
int32_t FindPart(const TGridRect* regions, int32_t col, int32_t row, TGridRect& found) {
  int32_t part = 0;
  for (int region = trCaption; region <= trTotals && part == 0; ++region)
    if (RegionHolds(regions[region], col, row)) {
      part = region + 1;
      found = regions[region];
    }
  // Row total, column total and corner win over a part found above, so a cell lying in both gets
  // the more specific one.
  for (int region = trRowTotal; region <= trCorner; ++region)
    if (RegionHolds(regions[region], col, row)) {
      found = regions[region];
      return region + 1;
    }
  return part;
}

int32_t ItemCount(const TMDTableShape& s, int32_t area) {
  const int32_t counts[kTableAreaCount] = {s.Cols, s.Rows, s.Data, s.DataCols};
  return counts[area - acCols];
}

}  // namespace

TMDCellInfo TableCellInfo(const TMDTableShape& shape, const TMDTableGrid& grid, int32_t col, int32_t row,
                          int32_t sizing) {
  TMDCellInfo info;
  const int32_t t = shape.Title ? 1 : 0;
  const bool header = row >= t && row < t + shape.HeaderRows;
  // Header rows are tested first, and the bottom rows count as totals from three grid rows up.
  // With 4 rows and 1 total row, row 3 is kind 2.
  info.Kind = header ? 0 : grid.RowCount >= 3 && row >= grid.RowCount - shape.TotalRows ? 2 : 1;
  if (t == 1 && row == 0) {
    info.Part = 1;
    info.Kind = 0;
    return info;
  }
  TGridRect region;
  for (int32_t area = acCols; area <= acDataCols && info.Part == 0; ++area) {
    info.Part = FindPart(grid.Regions[area - acCols], col, row, region);
    if (info.Part != 0) info.Area = area;
  }
  if (info.Part == 0) return info;
  const bool cross = shape.Rows > 0;
  // The region stays that of the rows area, but it starts at the same column as the data cells, so
  // the column offset below is still the measure's index.
  if (sizing == 1 && info.Area == acRows && info.Part == 2 && shape.Axe == maCols) info.Area = acData;
  const int32_t colOffset = col - region.Left, rowOffset = row - region.Top;
  if (info.Area == acRows) {
    info.Index = rowOffset;
  } else if (info.Area == acData && cross) {
    // The caption region of measures going down runs on through the total rows, so the offset
    // wraps: with 2 measures, 2 measure rows and 2 total rows, offset 3 is measure 1. The test for
    // 0 prevents a division by zero.
    info.Index = shape.Data > 0 ? (shape.Axe == maCols ? colOffset : rowOffset) % shape.Data : -1;
  } else {
    info.Index = colOffset;
  }
  // A cell within a region but beyond the area's items counts as no area; its row kind is kept.
  if (info.Index < 0 || info.Index >= ItemCount(shape, info.Area)) info = {0, 0, -1, info.Kind};
  return info;
}

}  // namespace kuv::Reports
