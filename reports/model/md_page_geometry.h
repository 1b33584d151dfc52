#pragma once
// The geometry of a page's body table: rows laid out from the top of an
// area, each cell a share of the area's width (percent), and the walks over
// the cells that the page's layout and design-time editing share.
#include <functional>

#include "reports/model/md_body_interfaces.h"

namespace kuv::Reports {

// Lays the table's rows and cells out in area and stores their rectangles;
// answers the table's bottom. With absolute layout the area has no height
// to share: a row is as tall as the tallest item of its cells (an empty
// row takes the table's default row height).
int32_t LayoutBodyTable(IMDBodyTable& table, TRect area, bool absoluteLayout);

// Every cell, rows in order and cells left to right, the page's own table
// at depth 1; a nested table is walked after its cell at depth + 1. The
// walk stops when visit answers true.
using TCellVisit = std::function<bool(IMDBodyTable& table, int32_t row, int32_t col, IMDBodyCol& cell, int depth)>;
bool ForEachCell(IMDBodyTable& table, const TCellVisit& visit, int depth = 1);

// Every cell that holds an item, nested tables included.
void ForEachItemCell(IMDBodyTable& table, const std::function<void(IMDBodyCol& cell, IMDPageItem& item)>& visit);

// Widths after one cell of a row is resized: the resized cell takes p
// percent; the cells right of it share what remains in proportion to their
// widths (equally when they are all 0), the last taking the rest.
void ResizeCellWidths(IMDBodyRow& row, int32_t col, int32_t percent);

}  // namespace kuv::Reports
