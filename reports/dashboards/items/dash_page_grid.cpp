// The portal page's grid: columns of one-item cells in the body table.
#include "reports/dashboards/items/dash_page.h"

#include <utility>

#include "reports/dashboards/items/clone_control_image.h"

#include "reports/model/md_page_geometry.h"
#include "reports/model/md_rect.h"

namespace kuv::Reports {

namespace {

void ShapeColumn(IMDBodyTable& table) {
  table.SetDefaultRowHeight(TMDODashPage::kRowHeight);
  table.SetRowHeightsInPercent(false);
}

int32_t ColumnWidth(int32_t index, int32_t columns) {
  return index + 1 < columns ? 100 / columns : 100 - (columns - 1) * (100 / columns);
}

bool SameItem(IMDPageItem* a, IMDPageItem* b) {
  if (!a || !b) return false;
  return a == b || (a->GetObject() && a->GetObject() == b->GetObject());
}

IntfPtr<IMDBodyCol> FirstFreeCell(IMDBodyTable& table) {
  for (int32_t r = 0; r < table.GetRowCount(); ++r) {
    const IntfPtr<IMDBodyRow> row = table.GetRow(r);
    for (int32_t c = 0; c < row->GetColCount(); ++c) {
      IntfPtr<IMDBodyCol> cell = row->GetCol(c);
      if (const IntfPtr<IMDBodyTable> column = cell->GetNestedTable()) {
        if (IntfPtr<IMDBodyCol> found = FirstFreeCell(*column)) return found;
      } else if (!cell->GetItem()) {
        return cell;
      }
    }
  }
  return {};
}

// Rows top to bottom, cells right to left.
IntfPtr<IMDBodyCol> CellOfItem(IMDBodyTable& table, IMDPageItem* item) {
  for (int32_t r = 0; r < table.GetRowCount(); ++r) {
    const IntfPtr<IMDBodyRow> row = table.GetRow(r);
    for (int32_t c = row->GetColCount() - 1; c >= 0; --c) {
      IntfPtr<IMDBodyCol> cell = row->GetCol(c);
      if (SameItem(cell->GetItem().get(), item)) return cell;
      if (const IntfPtr<IMDBodyTable> column = cell->GetNestedTable())
        if (IntfPtr<IMDBodyCol> found = CellOfItem(*column, item)) return found;
    }
  }
  return {};
}

// The page keeps its place while the grid is rebuilt: the body table tells
// its change once, at the end.
template <class Fn>
void WithGridHeld(TMDODashPage& page, Fn fn) {
  auto saved = std::exchange(page.BodyTable().OnChange, nullptr);
  page.DisableAlign();
  try {
    fn();
  } catch (...) {
    page.BodyTable().OnChange = std::move(saved);
    page.EnableAlign();
    throw;
  }
  page.BodyTable().OnChange = std::move(saved);
  page.EnableAlign();
  page.BodyTable().Changed();
}

// Both items are read first, both cells emptied, then each takes the other's.
void SwapCells(IMDBodyCol& a, IMDBodyCol& b) {
  const IntfPtr<IMDPageItem> itemA = a.GetItem();
  const IntfPtr<IMDPageItem> itemB = b.GetItem();
  a.Clear();
  b.Clear();
  if (itemB) a.SetItem(itemB.get());
  if (itemA) b.SetItem(itemA.get());
}

void SpreadWidths(IMDBodyRow& row) {
  const int32_t count = row.GetColCount();
  for (int32_t c = 0; c < count; ++c) row.GetCol(c)->SetWidth(ColumnWidth(c, count));
}

// A new empty cell at the row's end; answers the cell just right of index.
IntfPtr<IMDBodyCol> GrowRow(IMDBodyRow& row, int32_t index) {
  row.SetColCount(row.GetColCount() + 1);
  SpreadWidths(row);
  return row.GetCol(index + 1);
}

// Cells without an item go; the row keeps at least one cell.
void CompactRow(IMDBodyRow& row) {
  for (int32_t c = row.GetColCount() - 1; c >= 0; --c) {
    const IntfPtr<IMDBodyCol> cell = row.GetCol(c);
    if (!cell->GetItem() && !cell->GetNestedTable()) row.DeleteCol(c);
  }
  if (row.GetColCount() == 0) row.SetColCount(1);
  SpreadWidths(row);
}

}  // namespace

void TMDODashPage::MoveByDrop(IMDBodyCol& target, IMDBodyCol& source, TDashDropZone zone) {
  WithGridHeld(*this, [&] {
    const IntfPtr<IMDBodyRow> targetRow = target.GetRow();
    const int32_t index = target.GetIndex();
    switch (zone) {
      case TDashDropZone::dzCentre: SwapCells(target, source); break;
      case TDashDropZone::dzLeft: {
        // The target's item moves right, the dragged one takes its place.
        const IntfPtr<IMDBodyCol> right = GrowRow(*targetRow, index);
        SwapCells(*right, target);
        SwapCells(target, source);
        break;
      }
      case TDashDropZone::dzRight: SwapCells(*GrowRow(*targetRow, index), source); break;
    }
    if (const IntfPtr<IMDBodyRow> sourceRow = source.GetRow()) CompactRow(*sourceRow);
  });
}

IntfPtr<IMDBodyCol> TMDODashPage::ColumnBottomCell(int32_t column) {
  TMDBodyTable& top = BodyTable();
  if (top.GetRowCount() == 0) return {};
  const IntfPtr<IMDBodyRow> row = top.GetRow(0);
  if (column < 0 || column >= row->GetColCount()) return {};
  IntfPtr<IMDBodyCol> cell = row->GetCol(column);
  const IntfPtr<IMDBodyTable> nested = cell->GetNestedTable();
  if (!nested || nested->GetRowCount() == 0) return cell;
  const IntfPtr<IMDBodyRow> last = nested->GetRow(nested->GetRowCount() - 1);
  return last->GetColCount() > 0 ? last->GetCol(0) : IntfPtr<IMDBodyCol>{};
}

IntfPtr<IMDBodyRow> TMDODashPage::AppendGridRow() {
  TMDBodyTable& top = BodyTable();
  if (top.GetRowCount() == 0) {
    top.AppendRow();
    ApplyColumnWidths();
  }
  IntfPtr<IMDBodyRow> first;
  for (int32_t r = 0; r < top.GetRowCount(); ++r) {
    const IntfPtr<IMDBodyRow> row = top.GetRow(r);
    for (int32_t c = 0; c < row->GetColCount(); ++c) {
      const IntfPtr<IMDBodyCol> cell = row->GetCol(c);
      if (const IntfPtr<IMDBodyTable> column = cell->GetNestedTable()) {
        const IntfPtr<IMDBodyRow> added = column->InsertRow(column->GetRowCount());
        // A column whose cells all went gets its one cell back.
        if (added->GetColCount() == 0) {
          added->SetColCount(1);
          added->GetCol(0)->SetWidth(100);
        }
        if (!first) first = added;
      } else if (const IntfPtr<IMDBodyTable> made = cell->CreateNestedTable(1, 1)) {
        ShapeColumn(*made);
      }
    }
  }
  top.Changed();
  return first;
}

void TMDODashPage::ApplyColumnWidths() {
  TMDBodyTable& top = BodyTable();
  for (int32_t r = 0; r < top.GetRowCount(); ++r) {
    const IntfPtr<IMDBodyRow> row = top.GetRow(r);
    row->SetColCount(columns_);
    for (int32_t c = 0; c < columns_; ++c) {
      const IntfPtr<IMDBodyCol> cell = row->GetCol(c);
      cell->SetWidth(ColumnWidth(c, columns_));
      if (const IntfPtr<IMDBodyTable> column = cell->GetNestedTable())
        for (int32_t n = 0; n < column->GetRowCount(); ++n) {
          const IntfPtr<IMDBodyRow> nested = column->GetRow(n);
          nested->SetColCount(1);
          nested->GetCol(0)->SetWidth(100);
        }
    }
  }
}

IntfPtr<IMDBodyCol> TMDODashPage::FindFreeCell() {
  if (IntfPtr<IMDBodyCol> cell = FirstFreeCell(BodyTable())) return cell;
  // Cells that held items directly become columns on the first append and
  // get their free rows on the second.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (const IntfPtr<IMDBodyRow> row = AppendGridRow(); row && row->GetColCount() > 0) return row->GetCol(0);
  }
  return FirstFreeCell(BodyTable());
}

void TMDODashPage::PlaceInFreeCell(IMDPageItem* item) {
  if (!item) return;
  if (const IntfPtr<IMDBodyCol> cell = FindFreeCell()) cell->SetItem(item);
}

void TMDODashPage::RebuildLayout() {
  WithGridHeld(*this, [this] {
    ForEachItemCell(BodyTable(), [](IMDBodyCol& cell, IMDPageItem&) { cell.Clear(); });
    BodyTable().Clear();
    AppendGridRow();
    for (int32_t i = 0; i < items_->Count(); ++i) PlaceInFreeCell(items_->Get(i).get());
  });
}

void TMDODashPage::RemoveItem(IMDPageItem* item) {
  if (!item) return;
  WithGridHeld(*this, [&] {
    if (OnItemClosing) OnItemClosing(*this, item);
    if (const IntfPtr<IMDBodyCol> cell = CellOfItem(BodyTable(), item)) cell->Delete();
    items_->Remove(item);
    RebuildLayout();
  });
  SetHoverItem(nullptr);
}

// Rows without percentages keep the height they were last laid out with:
// rows laid out as percentages while they were read start again from the
// default height.
void TMDODashPage::ShapeColumns() {
  const auto reshape = [](IMDBodyTable& table) {
    ShapeColumn(table);
    for (int32_t r = 0; r < table.GetRowCount(); ++r) table.GetRow(r)->SetBounds(RectToMDRect(TRect{}).get());
  };
  reshape(BodyTable());
  ForEachCell(BodyTable(), [&](IMDBodyTable&, int32_t, int32_t, IMDBodyCol& cell, int) {
    if (const IntfPtr<IMDBodyTable> column = cell.GetNestedTable()) reshape(*column);
    return false;
  });
  AlignPage();
  RelayoutPageChain(*this);
}

}  // namespace kuv::Reports
