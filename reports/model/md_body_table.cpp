/*
 * Keeps the rows of a body table, its selection and its place on a page or inside another table's
 * cell, and writes and reads all rows as XML. A nested table takes its page from the outer table
 * and passes Changed up through its owner cell, so edits inside it reach the outermost table's
 * OnChange. Code that removes rows or cells calls FixSelection afterwards to bring the selected
 * indexes back into range. Loading empties the table, builds rows and cells with Changed muted,
 * and reports once at the end.
 */
#include "reports/model/md_body_table.h"

#include "platform/controls/win_control.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "reports/model/md_body_col.h"
#include "reports/model/md_body_row.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {

TMDBodyTable::TMDBodyTable(IMDPage* page)
    : page_(page),
      boundsRect_(std::make_unique<TMDRect>()),
      margins_(std::make_unique<TMDRect>()),
      notificator_(std::make_unique<TMDFreeNotificator>(this)) {}

TMDBodyTable::~TMDBodyTable() {
  Destroying();
  // The owner cell must forget this table now, or it would later clear and release a destroyed
  // object.
  if (auto* cell = dynamic_cast<TMDBodyCol*>(ownerCell_.get())) cell->NestedTableGone(this);
  // Each row drops its table pointer here. Without this step, the row destructors run by the next
  // line would try to leave a notificator that no longer exists.
  notificator_.reset();
  rows_.clear();
}

void TMDBodyTable::AddClassNames(std::vector<std::string>& names) const {
  names.push_back("TMDBodyTable");
  TComponent::AddClassNames(names);
}

int32_t TMDBodyTable::QueryInterface(const TGUID& iid, void** obj) {
  return QueryFor<TMDBodyTable, IMDBodyTable, IMDPageItem, IMDDragable, IMDSerializable>(this, iid, obj);
}

IntfPtr<IMDRect> TMDBodyTable::GetBoundsRect() {
  boundsRect_->AssignRect(bounds_);
  return IntfPtr<IMDRect>(boundsRect_.get());
}

void TMDBodyTable::SetBoundsRect(IMDRect* rect) { bounds_ = MDRectToRect(*rect); }

TWinControl* TMDBodyTable::PageControl() {
  const IntfPtr<IMDPage> page = GetPage();
  // Null when there is no page or its object is no window control; callers then skip repainting or
  // use the bounds unconverted.
  return page ? dynamic_cast<TWinControl*>(page->GetObject()) : nullptr;
}

IntfPtr<IMDRect> TMDBodyTable::GetScreenRect() {
  TMDRect rect(bounds_.Left, bounds_.Top, bounds_.Right, bounds_.Bottom);
  TWinControl* control = PageControl();
  return control ? rect.ToScreen(*control) : RectToMDRect(bounds_);
}

IntfPtr<IMDPageItem> TMDBodyTable::GetParentItem() {
  if (ownerCell_) return IntfPtr<IMDPageItem>(ownerCell_);
  return IntfPtr<IMDPageItem>(GetPage());
}

void TMDBodyTable::Invalidate() {
  if (TWinControl* control = PageControl()) control->Invalidate();
}

IntfPtr<IMDPageItem> TMDBodyTable::GetContainerItem() { return IntfPtr<IMDPageItem>(ownerCell_); }

// An item that is no body cell leaves ownerCell_ empty, and the table then stands directly on its
// page.
void TMDBodyTable::SetContainerItem(IMDPageItem* item) { ownerCell_ = Supports<IMDBodyCol>(item); }

TMDBodyRow& TMDBodyTable::Row(int index) const {
  if (index < 0 || index >= static_cast<int>(rows_.size())) RaiseListIndexError(index);
  return *rows_[static_cast<size_t>(index)];
}

IntfPtr<IMDBodyRow> TMDBodyTable::GetRow(int32_t index) { return IntfPtr<IMDBodyRow>(&Row(index)); }

IntfPtr<IMDBodyCol> TMDBodyTable::GetSelectedCell() { return Row(selectedRow_).GetCol(selectedCol_); }

int TMDBodyTable::IndexOfRow(const TMDBodyRow* row) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].get() == row) return static_cast<int>(i);
  return -1;
}

IntfPtr<IMDPage> TMDBodyTable::GetPage() {
  // The page is looked up through the owner cell at each call, so a nested table follows its outer
  // table. The stored page_ serves only when no outer table can be reached.
  if (auto* cell = dynamic_cast<TMDBodyCol*>(ownerCell_.get()))
    if (TMDBodyTable* outer = cell->Table()) return outer->GetPage();
  return page_;
}

TMDBodyRow& TMDBodyTable::AppendRow() { return *rows_.emplace_back(std::make_unique<TMDBodyRow>(*this)); }

TMDBodyRow& TMDBodyTable::AppendRowOfCells(int32_t columns) {
  TMDBodyRow& row = AppendRow();
  // The last cell takes the remainder: 3 columns give 33, 33 and 34. With 0 columns the loop does
  // not run, so nothing is divided by zero.
  for (int32_t c = 0; c < columns; ++c) row.AppendCol(c + 1 < columns ? 100 / columns : 100 - (columns - 1) * (100 / columns));
  return row;
}

void TMDBodyTable::FreeRow(int index) {
  // Comes first, so that if it raises, the row is still in its place.
  Row(index).CheckUnreferenced();
  // The row leaves the vector before it is destroyed, so code run while its cells let go of their
  // items finds neither an empty slot nor a dying row in rows_.
  std::unique_ptr<TMDBodyRow> row = std::move(rows_[static_cast<size_t>(index)]);
  rows_.erase(rows_.begin() + index);
  row.reset();
}

void TMDBodyTable::SetRowCount(int32_t count) {
  // Growing adds rows without cells, unlike InsertRow; shrinking frees rows from the end.
  if (count < 0) RaiseListIndexError(count);
  while (GetRowCount() < count) AppendRow();
  while (GetRowCount() > count) FreeRow(GetRowCount() - 1);
  FixSelection();
}

void TMDBodyTable::DeleteRow(int32_t index) {
  // Called for its range check alone, so a bad index raises before the selection is altered.
  Row(index);
  if (selectedRow_ == index) selectedRow_ = -1;
  FreeRow(index);
  FixSelection();
}

IntfPtr<IMDBodyRow> TMDBodyTable::InsertRow(int32_t index) {
  if (index < 0 || index > GetRowCount()) RaiseListIndexError(index);
  // The new row takes the cell count and widths of the first row, but no content; in an empty
  // table it has no cells. It is filled before it joins rows_, so the table never shows it half
  // built.
  auto row = std::make_unique<TMDBodyRow>(*this);
  if (!rows_.empty())
    for (int i = 0; i < rows_.front()->GetColCount(); ++i) row->AppendCol(rows_.front()->Col(i).GetWidth());
  TMDBodyRow* inserted = rows_.insert(rows_.begin() + index, std::move(row))->get();
  Changed();
  return IntfPtr<IMDBodyRow>(inserted);
}

IntfPtr<IMDBodyCol> TMDBodyTable::InsertCol(int32_t index) {
  // All rows are checked before the first is split, so a bad index leaves every width as it was.
  for (const auto& row : rows_)
    if (index < 0 || index > row->GetColCount()) RaiseListIndexError(index);
  IntfPtr<IMDBodyCol> last;
  for (const auto& row : rows_) {
    const int count = row->GetColCount();
    int32_t half = 0;
    if (count > 0) {
      // Inserting at 1 into widths 40 and 60 halves the 60 and gives 40, 30, 30. Inserting at 2,
      // past the end, halves the last cell instead. A row without cells gets one of width 0.
      TMDBodyCol& split = row->Col(index == count ? count - 1 : index);
      half = (split.GetWidth() == 0 ? 100 : split.GetWidth()) / 2;
      split.SetWidth(half);
    }
    last = IntfPtr<IMDBodyCol>(&row->InsertNewCol(index, half));
  }
  Changed();
  return last;
}

void TMDBodyTable::Clear() {
  for (const auto& row : rows_)
    for (int i = 0; i < row->GetColCount(); ++i) {
      TMDBodyCol& cell = row->Col(i);
      // Cells are emptied while their rows stand, so a cell that a caller still holds afterwards
      // keeps neither an item nor nested rows.
      if (cell.GetItem()) cell.Clear();
      if (const IntfPtr<IMDBodyTable> nested = cell.GetNestedTable()) nested->Clear();
    }
  while (!rows_.empty()) FreeRow(GetRowCount() - 1);
  FixSelection();
}

void TMDBodyTable::Changed() {
  if (loading_) return;
  // The cell hands this to its own table, so a change climbs one nesting level at a time until a
  // table without an owner cell fires OnChange.
  if (ownerCell_)
    ownerCell_->Changed();
  else if (OnChange)
    OnChange(*this);
}

void TMDBodyTable::FixSelection() {
  if (ComponentState() & csDestroying) return;
  // With 3 rows left, a selected row 4 becomes 2. With none left it becomes -1, which also resets
  // the column below.
  if (selectedRow_ > GetRowCount() - 1) selectedRow_ = GetRowCount() - 1;
  if (selectedRow_ < 0)
    selectedCol_ = -1;
  else if (selectedCol_ > Row(selectedRow_).GetColCount() - 1)
    selectedCol_ = Row(selectedRow_).GetColCount() - 1;
}

void TMDBodyTable::DeleteSelected() {
  if (selectedRow_ < 0) return;
  TMDBodyRow& row = Row(selectedRow_);
  // Needs a selected column as well: Col raises when it is -1.
  TMDBodyCol& cell = row.Col(selectedCol_);
  // In a table of one row, the selected cell is deleted if it has neighbours or the table is
  // nested. The sole cell of a table on the page is only emptied, so that table keeps a cell.
  if (GetRowCount() == 1) {
    if (row.GetColCount() > 1 || ownerCell_)
      row.DeleteCol(selectedCol_);
    else
      cell.Clear();
    // The last cell takes what the others leave of 100; a sole cell gets the full 100.
    int32_t others = 0;
    for (int i = 0; i + 1 < row.GetColCount(); ++i) others += row.Col(i).GetWidth();
    if (row.GetColCount() > 0) row.Col(row.GetColCount() - 1).SetWidth(100 - others);
  }
  // DeleteCol reports through Changed, whose handler may alter rows or selection, so the index is
  // checked again.
  if (selectedRow_ >= 0 && selectedRow_ < GetRowCount()) {
    TMDBodyRow& selected = Row(selectedRow_);
    // A row whose last cell went is as empty as a row of one empty cell.
    const bool emptyRow = selected.GetColCount() == 0 || (selected.GetColCount() == 1 && !selected.Col(0).GetItem() &&
                                                          !selected.Col(0).GetNestedTable());
    // A table on the page keeps its last row even when empty; a nested one may lose it and is then
    // dropped from its owner cell below.
    if (emptyRow && (ownerCell_ || GetRowCount() >= 2)) DeleteRow(selectedRow_);
  }
  if (ownerCell_ && rows_.empty()) {
    // Clearing the owner cell drops this table; keep it alive until done.
    const IntfPtr<IMDBodyCol> owner = ownerCell_;
    owner->Clear();
  }
}

void TMDBodyTable::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  for (const auto& row : rows_)
    for (int i = 0; i < row->GetColCount(); ++i) {
      TMDBodyCol& cell = row->Col(i);
      // Counterpart of the FreeNotification made in TMDBodyCol::SetItem: the control is being
      // destroyed, so the cell drops its pointers without a Release.
      if (cell.ItemControl() && cell.ItemControl() == component) cell.ForgetItem();
    }
}

void TMDBodyTable::SaveToXML(TXmlElement element) {
  for (const auto& row : rows_) {
    const TXmlElement tr = element.AppendElement("tr");
    tr.SetAttribute("height", std::to_string(row->GetHeight()));
    for (int i = 0; i < row->GetColCount(); ++i) {
      TMDBodyCol& cell = row->Col(i);
      const TXmlElement td = tr.AppendElement("td");
      td.SetAttribute("width", std::to_string(cell.GetWidth()));
      td.SetAttribute("datacols", std::to_string(cell.GetDataCols()));
      // A nested table goes before an item, so a cell writes at most one child element; ReadCell
      // rejects more than one.
      if (const IntfPtr<IMDBodyTable> nested = cell.GetNestedTable()) {
        Supports<IMDSerializable>(nested.get())->SaveToXML(td.AppendElement("bodytable"));
      } else if (const IntfPtr<IMDPageItem> item = cell.GetItem()) {
        // An item that can be prepared must be so before its state is written.
        if (const IntfPtr<IMDPreparedItem> prepared = Supports<IMDPreparedItem>(item.get()); prepared && !prepared->IsPrepared())
          prepared->Prepare();
        // An item that cannot be serialized leaves the td empty, and reading then gives an empty
        // cell.
        if (const IntfPtr<IMDSerializable> serializable = Supports<IMDSerializable>(item.get()))
          serializable->SaveToXML(td.AppendElement(item->GetTypeName()));
      }
    }
  }
}

void TMDBodyTable::LoadFromXML(TXmlElement element) {
  Clear();
  // A missing element leaves the table empty and calls no Changed here.
  if (!element) return;
  // The cells' own changes wait for the one Changed at the end.
  loading_ = true;
  try {
    ReadRows(element);
  } catch (...) {
    // Reset on failure too, or the table would stay silent on all later edits. Rows read before
    // the error remain.
    loading_ = false;
    throw;
  }
  loading_ = false;
  Changed();
}

void TMDBodyTable::ReadRows(TXmlElement element) {
  for (TXmlElement tr = element.FirstChildElement(); tr; tr = tr.NextSiblingElement()) {
    if (tr.Name() != "tr") continue;
    TMDBodyRow& row = AppendRow();
    row.LoadHeight(tr.StrictIntAttribute("height"));
    for (TXmlElement td = tr.FirstChildElement(); td; td = td.NextSiblingElement())
      if (td.Name() == "td") ReadCell(row, td);
  }
}

void TMDBodyTable::ReadCell(TMDBodyRow& row, TXmlElement td) {
  // Checked before the cell is appended, so the offending cell never joins the row.
  if (td.ContentNodeCount() > 1)
    throw Exception(
        "Error reading report definition. A bodytable cell must not have more than one contained element.");
  TMDBodyCol& cell = row.AppendCol(td.StrictIntAttribute("width"));
  cell.LoadDataCols(td.StrictIntAttribute("datacols"));
  const TXmlElement child = td.FirstChildElement();
  if (!child) return;
  const std::string name = child.Name();
  if (SameTextAscii(name, "bodytable")) {
    // The nested table starts without rows and reads its own. Its closing Changed climbs to this
    // table and stops there, as loading_ is set.
    Supports<IMDSerializable>(cell.CreateNestedTable(0, 0).get())->LoadFromXML(child);
    return;
  }
  const IntfPtr<IMDPage> page = GetPage();
  if (!page) throw Exception("Item type " + name + " not supported");
  // A plain name such as "memo" is asked for as "base.memo"; a name with a dot passes unchanged.
  const IntfPtr<IMDPageItem> item = page->AddItemOfType(name.find('.') == std::string::npos ? "base." + name : name);
  // The item enters the cell before it loads, so its container, and the parent of its control if
  // it has one, are set by the time it reads its values.
  cell.SetItem(item.get());
  if (const IntfPtr<IMDSerializable> serializable = Supports<IMDSerializable>(item.get()))
    serializable->LoadFromXML(child);
}

bool BodyTableHasCell(IMDBodyTable* table, int32_t col, int32_t row) {
  // The order of the tests matters: GetRow raises on a bad index, so the row is checked against
  // the count first. A null table answers false.
  return table && row >= 0 && row < table->GetRowCount() && col >= 0 && col < table->GetRow(row)->GetColCount();
}

}  // namespace kuv::Reports
