/*
 * Implements a table cell that holds a page item or a nested table and keeps that content tied to
 * the page. SetItem releases the old content, stores the new and links it back through
 * SetContainerItem. The owning table watches the item's control, so that a control destroyed
 * elsewhere is forgotten and not touched. The cell listens to its row: when the row goes, it
 * releases its item and lives on without a table for as long as references hold it.
 */
#include "reports/model/md_body_col.h"

#include <utility>

#include "platform/controls/win_control.h"
#include "reports/model/md_body_row.h"
#include "reports/model/md_body_table.h"

namespace kuv::Reports {

namespace {

TControl* ControlOf(IMDPageItem& item) { return dynamic_cast<TControl*>(item.GetObject()); }

}  // namespace

TMDBodyCol::TMDBodyCol(TMDBodyRow& row) : row_(&row), boundsRect_(std::make_unique<TMDRect>()) {
  row.Notificator().AddListener(TMDListener::Of<&TMDBodyCol::RowGone>(this));
}

TMDBodyCol::~TMDBodyCol() {
  // After RowGone row_ is null and the row's notificator is on its way out, so the listener is
  // removed only while the row stands.
  if (row_) row_->Notificator().RemoveListener(TMDListener::Of<&TMDBodyCol::RowGone>(this));
  ReleaseItem();
  ReleaseNestedTable();
}

TMDBodyTable* TMDBodyCol::Table() const { return row_ ? row_->Table() : nullptr; }

IntfPtr<IMDRect> TMDBodyCol::GetBoundsRect() {
  // One rectangle object is refilled at each call. Writing to it does not move the cell; only
  // SetBoundsRect does.
  boundsRect_->AssignRect(bounds_);
  return IntfPtr<IMDRect>(boundsRect_.get());
}

void TMDBodyCol::SetBoundsRect(IMDRect* rect) { bounds_ = MDRectToRect(*rect); }

IntfPtr<IMDRect> TMDBodyCol::GetScreenRect() {
  TMDBodyTable* table = Table();
  TWinControl* control = table ? table->PageControl() : nullptr;
  return control ? TMDRect(bounds_.Left, bounds_.Top, bounds_.Right, bounds_.Bottom).ToScreen(*control)
                 : RectToMDRect(bounds_);
}

IntfPtr<IMDPageItem> TMDBodyCol::GetParentItem() { return IntfPtr<IMDPageItem>(Table()); }

void TMDBodyCol::Invalidate() {
  if (TMDBodyTable* table = Table())
    if (TWinControl* control = table->PageControl()) control->Invalidate();
}

void TMDBodyCol::Delete() {
  const IntfPtr<IMDBodyCol> self(this);  // the row's deletion drops its reference
  Clear();
  if (row_) row_->DeleteCol(row_->IndexOfCol(this));
}

IntfPtr<IMDBodyRow> TMDBodyCol::GetRow() { return IntfPtr<IMDBodyRow>(row_); }

int32_t TMDBodyCol::GetIndex() { return row_ ? row_->IndexOfCol(this) : -1; }

void TMDBodyCol::SetItem(IMDPageItem* item) {
  if (!item) {
    Clear();
  } else if (const IntfPtr<IMDBodyTable> table = Supports<IMDBodyTable>(item)) {
    // Setting the table already held must skip the release, which would clear its rows.
    if (table.get() != nestedTable_.get()) {
      ReleaseItem();
      ReleaseNestedTable();
      nestedTable_ = table;
      table->SetContainerItem(this);
    }
  } else {
    if (item != item_.get()) {
      ReleaseItem();
      ReleaseNestedTable();
      item_ = item;
      item->SetContainerItem(this);
    }
    // Runs for an item already held as well, so its control is parented again to the current page
    // control.
    TMDBodyTable* owner = Table();
    if (TControl* control = ControlOf(*item); control && owner) {
      itemControl_ = control;
      owner->FreeNotification(control);
      control->SetParent(owner->PageControl());
    }
  }
  Changed();
}

void TMDBodyCol::ReleaseItem() {
  // The reference moves to a local, so the cell is already empty while the calls below run and the
  // item lives until they are done.
  const IntfPtr<IMDPageItem> item = std::move(item_);
  item_.reset();
  if (!item) return;
  if (TControl* control = std::exchange(itemControl_, nullptr)) {
    if (TMDBodyTable* table = Table()) table->RemoveFreeNotification(control);
    control->SetParent(nullptr);
  }
  item->SetContainerItem(nullptr);
}

void TMDBodyCol::ForgetItem() {
  // Detach gives up the pointer without a Release, which would reach into an object that is being
  // destroyed.
  item_.Detach();
  itemControl_ = nullptr;
}

void TMDBodyCol::NestedTableGone(const IMDBodyTable* table) {
  if (nestedTable_.get() == table) nestedTable_.Detach();
}

void TMDBodyCol::ReleaseNestedTable() {
  const IntfPtr<IMDBodyTable> table = std::move(nestedTable_);
  nestedTable_.reset();
  if (table) table->Clear();
}

void TMDBodyCol::MoveItemFrom(IMDBodyCol* cell) {
  // The source must let go first: its release sets the item's container to null, which would undo
  // the link made here if it came second. An empty source clears this cell.
  const IntfPtr<IMDPageItem> item = cell->GetItem();
  cell->SetItem(nullptr);
  SetItem(item.get());
}

IntfPtr<IMDBodyTable> TMDBodyCol::CreateNestedTable(int32_t columns, int32_t rows) {
  // A cell whose row is gone belongs to no page that could own a table.
  TMDBodyTable* outer = Table();
  if (!outer) return {};
  TComponent* owner = outer->Owner() ? outer->Owner() : outer;
  TMDBodyTable* nested = owner->Own(std::make_unique<TMDBodyTable>(outer->GetPage().get()));
  nested->SetContainerItem(this);
  for (int32_t r = 0; r < rows; ++r) nested->AppendRowOfCells(columns);
  // The move calls SetItem(nullptr) on this cell, which also clears its nested table. The new
  // table is therefore stored only afterwards.
  if (item_ && nested->GetRowCount() > 0 && nested->Row(0).GetColCount() > 0) nested->Row(0).Col(0).MoveItemFrom(this);
  ReleaseNestedTable();
  nestedTable_ = nested;
  return nestedTable_;
}

void TMDBodyCol::Clear() {
  // A table that is not null implies a row, so row_ needs no check of its own here.
  if (TMDBodyTable* table = Table())
    if (table->GetSelectedRowIndex() == row_->GetIndex() && table->GetSelectedColIndex() == GetIndex())
      table->SetSelectedColIndex(-1);
  ReleaseItem();
  ReleaseNestedTable();
}

void TMDBodyCol::Changed() {
  if (TMDBodyTable* table = Table()) table->Changed();
}

void TMDBodyCol::SetDataCols(int32_t value) {
  dataCols_ = value < 1 ? 1 : value;
  Changed();
}

}  // namespace kuv::Reports
