/*
 * Lays out a body table row by row from the top of an area, and walks or resizes its cells.
 * LayoutBodyTable first collects each cell's left and right edges and the lowest bottom a cell
 * proposes, then stores the rectangles once that bottom is known. Nested tables recurse through
 * CellProposal, so a nested table can make its outer row taller.
 */
#include "reports/model/md_page_geometry.h"

#include <algorithm>
#include <vector>

#include "reports/model/md_round.h"

namespace kuv::Reports {

namespace {

// With heights in percent, y 100 and an area height of 400, a row height of 25 gives 200, while
// height 0 takes the whole area height and gives 500. Otherwise the bottom stored on the row is
// reused as a coordinate, not a height, and 0 falls back to the default row height.
int32_t ProvisionalBottom(IMDBodyTable& table, IMDBodyRow& row, int32_t y, int32_t areaHeight) {
  if (table.GetRowHeightsInPercent())
    return row.GetHeight() != 0 ? y + MDRound(row.GetHeight() / 100.0 * areaHeight) : y + areaHeight;
  const int32_t last = row.GetBounds()->GetBottom();
  return last != 0 ? last : y + table.GetDefaultRowHeight();
}

// The bottom a cell asks for.
int32_t CellProposal(IMDBodyCol& cell, const TRect& rect, bool absoluteLayout) {
  if (const IntfPtr<IMDPageItem> item = cell.GetItem()) {
    if (!absoluteLayout) return rect.Bottom;
    const IntfPtr<IMDRect> margins = item->GetMargins();
    const IntfPtr<IMDRect> bounds = item->GetBoundsRect();
    const int32_t height = bounds ? bounds->GetBottom() - bounds->GetTop() : 0;
    return rect.Top + height + (margins ? margins->GetTop() + margins->GetBottom() : 0);
  }
  if (const IntfPtr<IMDBodyTable> nested = cell.GetNestedTable()) return LayoutBodyTable(*nested, rect, absoluteLayout);
  return rect.Top;
}

}  // namespace

int32_t LayoutBodyTable(IMDBodyTable& table, TRect area, bool absoluteLayout) {
  if (absoluteLayout) area.Bottom = area.Top;
  const int32_t areaWidth = area.Width(), areaHeight = area.Height();
  int32_t y = area.Top;
  for (int32_t r = 0; r < table.GetRowCount(); ++r) {
    const IntfPtr<IMDBodyRow> row = table.GetRow(r);
    const int32_t provisional = ProvisionalBottom(table, *row, y, areaHeight);
    std::vector<std::pair<int32_t, int32_t>> spans;
    int32_t bottom = y;
    int32_t x = area.Left;
    for (int32_t c = 0; c < row->GetColCount(); ++c) {
      const IntfPtr<IMDBodyCol> cell = row->GetCol(c);
      const int32_t share = cell->GetWidth() != 0 ? MDRound(cell->GetWidth() / 100.0 * areaWidth) : areaWidth;
      // A cell with several data columns gets the width of one of them, but x still moves on by
      // the full share: 50 percent of 600 with 3 data columns gives a rectangle 100 wide, and the
      // next cell starts 300 further right.
      const TRect rect{x, y, x + share / std::max(cell->GetDataCols(), 1), provisional};
      spans.emplace_back(rect.Left, rect.Right);
      x += share;
      bottom = std::max(bottom, CellProposal(*cell, rect, absoluteLayout));
    }
    // No cell asked for space, so the row gets the default height; a row without cells stays at
    // height 0.
    if (bottom == y && row->GetColCount() > 0) bottom = y + table.GetDefaultRowHeight();
    for (int32_t c = 0; c < row->GetColCount(); ++c) {
      const auto [left, right] = spans[static_cast<size_t>(c)];
      row->GetCol(c)->SetBounds(RectToMDRect(left, y, right, bottom).get());
    }
    row->SetBounds(RectToMDRect(area.Left, y, area.Right, bottom).get());
    y = bottom;
  }
  TRect bounds = area;
  if (y > bounds.Bottom) bounds.Bottom = y;
  table.SetBoundsRect(RectToMDRect(bounds).get());
  return bounds.Bottom;
}

bool ForEachCell(IMDBodyTable& table, const TCellVisit& visit, int depth) {
  for (int32_t r = 0; r < table.GetRowCount(); ++r) {
    const IntfPtr<IMDBodyRow> row = table.GetRow(r);
    for (int32_t c = 0; c < row->GetColCount(); ++c) {
      const IntfPtr<IMDBodyCol> cell = row->GetCol(c);
      if (visit(table, r, c, *cell, depth)) return true;
      if (const IntfPtr<IMDBodyTable> nested = cell->GetNestedTable())
        if (ForEachCell(*nested, visit, depth + 1)) return true;
    }
  }
  return false;
}

void ForEachItemCell(IMDBodyTable& table, const std::function<void(IMDBodyCol& cell, IMDPageItem& item)>& visit) {
  ForEachCell(table, [&visit](IMDBodyTable&, int32_t, int32_t, IMDBodyCol& cell, int) {
    if (const IntfPtr<IMDPageItem> item = cell.GetItem()) visit(cell, *item);
    return false;
  });
}

void ResizeCellWidths(IMDBodyRow& row, int32_t col, int32_t percent) {
  const int32_t count = row.GetColCount();
  int32_t before = 0, after = 0;
  for (int32_t c = 0; c < count; ++c) {
    if (c < col) before += row.GetCol(c)->GetWidth();
    if (c > col) after += row.GetCol(c)->GetWidth();
  }
  // Cells left of col keep their widths. With widths 20, 20 and 60 and col 0 set to 40, 60
  // remains: the middle cell gets 20 / 80 * 60 = 15 and the last 60 - 15 = 45, so the row still
  // adds up to 100 despite rounding.
  const int32_t remaining = 100 - before - percent;
  const int32_t right = count - col - 1;
  int32_t given = 0;
  for (int32_t c = col + 1; c + 1 < count; ++c) {
    const IntfPtr<IMDBodyCol> cell = row.GetCol(c);
    const int32_t width = after != 0 ? MDRound(static_cast<double>(cell->GetWidth()) / after * remaining)
                                     : MDRound(static_cast<double>(remaining) / right);
    cell->SetWidth(width);
    given += width;
  }
  if (right > 0) row.GetCol(count - 1)->SetWidth(remaining - given);
  row.GetCol(col)->SetWidth(percent);
}

}  // namespace kuv::Reports
