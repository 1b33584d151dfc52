#pragma once
// Where the areas of a table lie in its designer grid: the row and column
// counts and the six regions of each area, from the item counts and the
// table's settings; and what one grid cell is (area, part, item, row kind).
//
// Rows from the top: the title (when there is one), the c header rows, the
// b breaks, the data rows, then the T total rows. Region rectangles are
// left, top, right, bottom in cells, right and bottom excluded.
#include <cstdint>

#include "platform/controls/custom_grid.h"
#include "reports/items/tables/md_table_layout_item.h"

namespace kuv::Reports {

// Area codes; 0 stands for the title row or for no area.
inline constexpr int32_t acNone = 0;
inline constexpr int32_t acCols = 2;
inline constexpr int32_t acRows = 3;
inline constexpr int32_t acData = 4;
inline constexpr int32_t acDataCols = 5;

// A region in grid cells: columns Left to Right - 1, rows Top to Bottom - 1.
inline bool RegionHolds(const TGridRect& region, int32_t col, int32_t row) {
  return col >= region.Left && col < region.Right && row >= region.Top && row < region.Bottom;
}

enum TMeasuresAxe : uint8_t { maRows, maCols };
enum TShowTotals : uint8_t { stBoth, stCols, stRows, stNone };
enum TMDTableStyleMode : uint8_t { tsmList, tsmMatrix };

// What the layout is computed from.
struct TMDTableShape {
  int32_t Cols = 0, DataCols = 0, Rows = 0, Data = 0;  // item counts of the areas
  int32_t HeaderRows = 0;                              // GetRowHeaderCount
  int32_t MeasureRows = 0;                             // GetMeasureRowCount
  int32_t TotalRows = 0;                               // GetTotalRowCount
  bool Title = false;
  int32_t Breaks = 0;
  TMeasuresAxe Axe = maRows;
  TShowTotals ShowTotals = stBoth;
};

// Areas are indexed by code - 2 (cols, rows, data, datacols).
inline constexpr int kTableAreaCount = 4;

struct TMDTableGrid {
  int32_t ColCount = 0;
  int32_t RowCount = 0;
  TGridRect Regions[kTableAreaCount][kTableRegionCount] = {};
};

TMDTableGrid LayOutTableGrid(const TMDTableShape& shape);

// A cell: Area 0 is the title row or no area; Part 1 caption, 2 cells,
// 3 totals, 4 row total, 5 column total, 6 corner (0: none); Index the
// item in the area (-1: none); Kind 0 header rows, 1 data, 2 totals.
struct TMDCellInfo {
  int32_t Area = 0;
  int32_t Part = 0;
  int32_t Index = -1;
  int32_t Kind = 0;
};

// Sizing 1 (widths) counts the rows area's cells of a table with the
// measures across as the data area's.
TMDCellInfo TableCellInfo(const TMDTableShape& shape, const TMDTableGrid& grid, int32_t col, int32_t row,
                          int32_t sizing);

}  // namespace kuv::Reports
