#pragma once
// The value ranges of the chart modes: per header pane and level, the
// smallest and largest value of each measure column (always holding zero,
// rounded to readable values), computed from the grid's detail view when it
// rebuilds; the legend's value entries come from the same pass.
#include <cstdint>

namespace kuv {

class TkuvCubeGrid;

// The first row level with ranges, of d row fields: 0 without fields, d
// (details only) without subtotals, 0 with subtotals and the grand total, 1
// with subtotals alone.
int32_t FirstRowLevel(int32_t d, bool subtotals, bool grandTotal);

void ComputeChartRanges(TkuvCubeGrid& grid);

}  // namespace kuv
