/*
 * Manages the cells of one table row and treats their widths as shares of 100. The list holds one
 * reference on each cell without owning it, so a cell that a caller still holds outlives its
 * removal. When the table goes first, the row only forgets it; when the row goes, its own
 * notificator tells the cells. DeleteCol and a changed column count end in Changed, which the
 * table receives, whereas AppendCol and InsertNewCol stay silent.
 */
#include "reports/model/md_body_row.h"

#include <cmath>

#include "reports/model/md_body_col.h"
#include "reports/model/md_body_table.h"

namespace kuv::Reports {

namespace {

// Round half to even, as report geometry rounds.
int32_t RoundHalfEven(int64_t numerator, int64_t denominator) {
  // In the default rounding mode nearbyint takes halves to the even neighbour: 2.5 gives 2 and 3.5
  // gives 4.
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(numerator) / static_cast<double>(denominator)));
}

}  // namespace

TMDBodyRow::TMDBodyRow(TMDBodyTable& table)
    : table_(&table),
      cols_(std::make_unique<TInterfacedObjectList>(false, false)),
      boundsRect_(std::make_unique<TMDRect>()),
      notificator_(std::make_unique<TMDFreeNotificator>(this)) {
  table.Notificator().AddListener(TMDListener::Of<&TMDBodyRow::TableGone>(this));
}

TMDBodyRow::~TMDBodyRow() {
  // The cells must hear of it while the row and its table can still be reached, since releasing an
  // item ends the table's watch on its control. A cell held elsewhere would otherwise keep a
  // pointer to a dead row.
  notificator_.reset();
  if (table_) table_->Notificator().RemoveListener(TMDListener::Of<&TMDBodyRow::TableGone>(this));
  cols_.reset();
}

// The cast holds because InsertNewCol alone fills the list.
TMDBodyCol& TMDBodyRow::Col(int index) const { return *static_cast<TMDBodyCol*>(cols_->Items(index)); }

int TMDBodyRow::IndexOfCol(const TMDBodyCol* cell) const { return cols_->IndexOf(cell); }

IntfPtr<IMDBodyCol> TMDBodyRow::GetCol(int32_t index) { return IntfPtr<IMDBodyCol>(&Col(index)); }

TMDBodyCol& TMDBodyRow::AppendCol(int32_t width) { return InsertNewCol(cols_->Count(), width); }

TMDBodyCol& TMDBodyRow::InsertNewCol(int index, int32_t width) {
  auto* cell = new TMDBodyCol(*this);
  const IntfPtr<IMDBodyCol> hold(cell);  // frees the cell when the index is bad
  cell->SetWidth(width);
  cols_->Insert(index, cell);
  return *cell;
}

void TMDBodyRow::RemoveCol(int index) {
  // Keeps the cell alive past its list entry. Clear comes before Delete because it compares the
  // cell's index with the selection.
  const IntfPtr<IMDBodyCol> cell(&Col(index));
  cell->Clear();
  cols_->Delete(index);
}

void TMDBodyRow::SetColCount(int32_t count) {
  if (count < 0) RaiseListIndexError(count);
  const int present = cols_->Count();
  if (count == present) return;
  if (count < present) {
    while (cols_->Count() > count) RemoveCol(cols_->Count() - 1);
  } else if (count == present + 1 && present > 0) {
    TMDBodyCol& last = Col(present - 1);
    // A last cell of 50 becomes 25 beside a new 25. Halves drop the fraction, so 25 gives 12 and
    // 12.
    const int32_t half = (last.GetWidth() == 0 ? 100 : last.GetWidth()) / 2;
    last.SetWidth(half);
    AppendCol(half);
  } else {
    const int added = count - present;
    int64_t given = 0;
    for (int i = 0; i < present; ++i) {
      TMDBodyCol& cell = Col(i);
      const int64_t width = cell.GetWidth() == 0 ? 100 : cell.GetWidth();
      // Shrinks by the old count over the new: when 3 cells become 5, a width of 33 gives 19.8 and
      // is stored as 20.
      cell.SetWidth(RoundHalfEven(width * present, present + added));
      given += cell.GetWidth();
    }
    for (int i = 0; i < added; ++i) AppendCol(static_cast<int32_t>(given / added));
  }
  Changed();
}

IntfPtr<IMDRect> TMDBodyRow::GetBounds() {
  boundsRect_->AssignRect(bounds_);
  return IntfPtr<IMDRect>(boundsRect_.get());
}

void TMDBodyRow::SetBounds(IMDRect* rect) { bounds_ = MDRectToRect(*rect); }

IntfPtr<IMDBodyTable> TMDBodyRow::GetTable() { return IntfPtr<IMDBodyTable>(table_); }

int32_t TMDBodyRow::GetIndex() { return table_ ? table_->IndexOfRow(this) : -1; }

void TMDBodyRow::DeleteCol(int32_t index) {
  TMDBodyCol& cell = Col(index);
  if (table_ && table_->GetSelectedRowIndex() == GetIndex() && table_->GetSelectedColIndex() == index)
    table_->SetSelectedColIndex(-1);
  RemoveCol(IndexOfCol(&cell));
  const int count = cols_->Count();
  if (count > 0) {
    int64_t sum = 0;
    for (int i = 0; i < count; ++i) sum += Col(i).GetWidth();
    int64_t others = 0;
    for (int i = 0; i < count - 1; ++i) {
      // Widths that sum to nothing share the row equally.
      const int64_t width = sum == 0 ? 100 / count : Col(i).GetWidth() * 100 / sum;
      Col(i).SetWidth(static_cast<int32_t>(width));
      others += width;
    }
    // Remaining widths of 20 and 40 sum to 60: the first becomes 20 * 100 / 60 = 33 and the last
    // 100 - 33 = 67.
    Col(count - 1).SetWidth(static_cast<int32_t>(100 - others));
  }
  if (table_) table_->FixSelection();
  Changed();
}

void TMDBodyRow::Changed() {
  if (table_) table_->Changed();
}

void TMDBodyRow::SetHeight(int32_t value) {
  if (value == height_) return;
  height_ = value;
  Changed();
}

}  // namespace kuv::Reports
