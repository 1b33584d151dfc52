// The designer grid of a table: its layout, and the column widths and row
// heights kept in the items' stored region sizes.
#include <numeric>

#include "reports/items/tables/md_table_break.h"
#include "reports/items/tables/md_table_layout.h"

namespace kuv::Reports {

namespace {

// a / b rounded to the nearest integer, halves to even (a >= 0, b > 0).
int64_t DivideRoundingToEven(int64_t a, int64_t b) {
  const int64_t q = a / b, r = a % b;
  // Comparing twice the remainder with b avoids fractions: 6 / 4 gives q = 1, r = 2, a tie on an
  // odd quotient, so 2; 10 / 4 ties on the even 2 and stays 2.
  if (2 * r > b || (2 * r == b && q % 2 != 0)) return q + 1;
  return q;
}

// Shares total among the weights in proportion, the last taking the rest.
// Weights that are all 0 share equally.
std::vector<int32_t> ShareWidth(std::vector<int64_t> weights, int64_t total) {
  std::vector<int32_t> widths(weights.size());
  if (weights.empty()) return widths;
  int64_t sum = std::accumulate(weights.begin(), weights.end(), int64_t{0});
  // Without this the division below would divide by zero.
  if (sum <= 0) {
    std::fill(weights.begin(), weights.end(), 1);
    sum = static_cast<int64_t>(weights.size());
  }
  int64_t given = 0;
  for (size_t i = 0; i + 1 < weights.size(); ++i) {
    widths[i] = static_cast<int32_t>(DivideRoundingToEven(weights[i] * total, sum));
    given += widths[i];
  }
  // The rounding error ends up here, so the widths add up to exactly total: 120, 120, 120 in 400
  // gives 133, 133 and then 134.
  widths.back() = static_cast<int32_t>(total - given);
  return widths;
}

}  // namespace

TMDCellInfo TMDTableLayout::GetCellInfo(int32_t col, int32_t row, int32_t sizing) const {
  return TableCellInfo(shape_, grid_, col, row, sizing);
}

// acNone has to be caught before GetAreaList, which raises on a code that names no area. An index
// outside the area also gives null, so callers test the result and not the cell info.
TMDTableLayoutItem* TMDTableLayout::CellItem(const TMDCellInfo& info) const {
  if (info.Area == acNone) return nullptr;
  const TMDTableLayoutListEx& area = GetAreaList(info.Area);
  return info.Index >= 0 && info.Index < area.Count() ? area.GetTableItem(info.Index) : nullptr;
}

// The shape and grid are rebuilt first because GetCellInfo, and through it the height pass at the
// end, reads them. Column widths are not recomputed by this method itself.
void TMDTableLayout::UpdateLayout() {
  shape_ = Shape();
  const TMDTableShape& shape = shape_;
  grid_ = LayOutTableGrid(shape);
  totalIndexes_.clear();
  if (showTotals_ == stBoth || showTotals_ == stRows)
    for (int32_t i = 0; i < shape.Cols; ++i)
      if (ShowsTotal(acCols, i)) totalIndexes_.push_back(i);
  for (int area = 0; area < kTableAreaCount; ++area)
    for (int region = 0; region < kTableRegionCount; ++region)
      areas_[area]->Region(static_cast<TMDTableRegion>(region)) = grid_.Regions[area][region];
  // The control keeps one column and one row even when the grid has none, so loops that look for
  // items run to the counts in grid_, not to the control's.
  SetColCount(std::max(1, grid_.ColCount));
  SetRowCount(std::max(1, grid_.RowCount));
  UpdateRowHeights();
  Invalidate();
}

// Takes the widest stored region among the column's cells, 0 when none has an item. Part counts
// from 1 and the regions from 0, hence the - 1.
int32_t TMDTableLayout::NaturalColWidth(int32_t col) const {
  int32_t width = 0;
  for (int32_t row = 0; row < grid_.RowCount; ++row) {
    const TMDCellInfo info = GetCellInfo(col, row, 1);
    if (const TMDTableLayoutItem* item = CellItem(info))
      width = std::max(width, item->RegionWidth(static_cast<TMDTableRegion>(info.Part - 1)));
  }
  return width;
}

int32_t TMDTableLayout::NaturalRowHeight(int32_t row) const {
  if (shape_.Title && row == 0) return std::max(kMinRowHeight, title_->Height);
  int32_t height = kMinRowHeight;
  for (int32_t col = 0; col < grid_.ColCount; ++col) {
    const TMDCellInfo info = GetCellInfo(col, row, 2);
    if (const TMDTableLayoutItem* item = CellItem(info))
      height = std::max(height, item->RegionHeight(static_cast<TMDTableRegion>(info.Part - 1)));
  }
  return height;
}

// Writes to the same item regions that NaturalColWidth reads, so a width stored here comes back
// from there.
void TMDTableLayout::StoreColWidth(int32_t col, int32_t width) {
  for (int32_t row = 0; row < grid_.RowCount; ++row) {
    const TMDCellInfo info = GetCellInfo(col, row, 1);
    if (TMDTableLayoutItem* item = CellItem(info)) item->SetRegionWidth(static_cast<TMDTableRegion>(info.Part - 1), width);
  }
}

// The items own the widths and the grid mirrors them. With auto width the natural widths serve as
// weights, the shares overwrite them in the items, and the last loop copies the items' widths to
// the grid in both modes.
void TMDTableLayout::UpdateColWidths() {
  if (loading_ || grid_.ColCount == 0) return;
  if (autoWidth_) {
    std::vector<int64_t> natural(static_cast<size_t>(grid_.ColCount));
    for (int32_t col = 0; col < grid_.ColCount; ++col) natural[static_cast<size_t>(col)] = std::max(0, NaturalColWidth(col));
    const std::vector<int32_t> widths = ShareWidth(std::move(natural), ClientRect().Width());
    for (int32_t col = 0; col < grid_.ColCount; ++col) StoreColWidth(col, widths[static_cast<size_t>(col)]);
  }
  for (int32_t col = 0; col < grid_.ColCount; ++col) SetColWidths(col, NaturalColWidth(col));
  PlaceBreaks();
}

void TMDTableLayout::ResizeColumn(int32_t col, int32_t width) {
  if (col < 0 || col >= grid_.ColCount) return;
  // The columns before this one keep their width; those after it share what is left in proportion.
  // Three columns of 120 in 360, the first set to 160, leave 200, so 100 each.
  if (autoWidth_ && col + 1 < grid_.ColCount) {
    int64_t rest = ClientRect().Width() - width;
    for (int32_t before = 0; before < col; ++before) rest -= ColWidths(before);
    std::vector<int64_t> present;
    for (int32_t after = col + 1; after < grid_.ColCount; ++after) present.push_back(std::max(0, ColWidths(after)));
    const std::vector<int32_t> widths = ShareWidth(std::move(present), rest);
    for (size_t i = 0; i < widths.size(); ++i) StoreColWidth(col + 1 + static_cast<int32_t>(i), widths[i]);
  }
  StoreColWidth(col, width);
  // With auto width this shares once more, which changes nothing if the columns already fill the
  // client width. The last column has no followers to give way, so all are rescaled: 120, 120, 40
  // in 360 become 154, 154, 52.
  UpdateColWidths();
}

// The height is only stored here; UpdateRowHeights reads it back and raises it to kMinRowHeight if
// it is smaller.
void TMDTableLayout::ResizeRow(int32_t row, int32_t height) {
  if (shape_.Title && row == 0) {
    title_->Height = height;
  } else {
    for (int32_t col = 0; col < grid_.ColCount; ++col) {
      const TMDCellInfo info = GetCellInfo(col, row, 2);
      if (TMDTableLayoutItem* item = CellItem(info))
        item->SetRegionHeight(static_cast<TMDTableRegion>(info.Part - 1), height);
    }
  }
  UpdateRowHeights();
}

void TMDTableLayout::UpdateRowHeights() {
  if (loading_) return;
  const int32_t firstBreak = (shape_.Title ? 1 : 0) + shape_.HeaderRows;
  int32_t total = 0;
  for (int32_t row = 0; row < RowCount(); ++row) {
    const bool breakRow = row >= firstBreak && row < firstBreak + GetBreakCount();
    // Break rows keep their present height, since PlaceBreaks sets it from the break. Rows beyond
    // the grid, such as the one row of an empty table, get the minimum.
    if (!breakRow) SetRowHeights(row, row < grid_.RowCount ? NaturalRowHeight(row) : kMinRowHeight);
    total += RowHeights(row);
  }
  // While the flag is set, BoundsChanged does not start another layout from the SetBounds below.
  // The old value is restored, not cleared, so an outer pass stays protected.
  const bool nested = layingOut_;
  layingOut_ = true;
  TControl::SetBounds(Left(), Top(), Width(), total);
  PlaceBreaks();
  layingOut_ = nested;
}

// Break i takes row t + c + i across the whole width, shown only when the
// rows or cols area holds an item; a break with items gives its row its
// height.
void TMDTableLayout::PlaceBreaks() {
  const bool nested = layingOut_;
  layingOut_ = true;
  const int32_t first = (shape_.Title ? 1 : 0) + shape_.HeaderRows;
  const bool shown = GetAreaList(acRows).Count() + GetAreaList(acCols).Count() > 0;
  int32_t top = 0;
  for (int32_t row = 0; row < std::min(first, RowCount()); ++row) top += RowHeights(row);
  for (int32_t i = 0; i < GetBreakCount() && first + i < RowCount(); ++i) {
    TMDTableBreak& tableBreak = GetBreak(i);
    if (tableBreak.Items().Count() > 0) SetRowHeights(first + i, tableBreak.Height());
    tableBreak.SetVisible(shown);
    tableBreak.SetBounds(0, top, ClientRect().Width(), RowHeights(first + i));
    top += RowHeights(first + i);
  }
  layingOut_ = nested;
}

void TMDTableLayout::BoundsChanged() {
  TCustomGrid::BoundsChanged();
  // Only a change of bounds from outside a layout pass shares the widths again and moves the rest
  // of the page chain.
  if (layingOut_ || loading_) return;
  UpdateColWidths();
  if (TMDPageLayout* page = GetPage()) page->RelayoutPageChain(*page);
}

}  // namespace kuv::Reports
