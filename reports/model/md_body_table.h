#pragma once
// TMDBodyTable: the body of a page: rows of cells, each cell holding at
// most one page item or a nested body table. Cell widths are percentages
// of the row. The table is a component owned by the page's control and
// counts no references; it keeps the designer's selected cell and tells
// the page (OnChange) when its shape changed.
//
// XML: the element "bodytable" (the page's and every nested one):
//   tr   height                 one per row, in order
//   td   width, datacols        one per cell: empty, a nested "bodytable", or
//                               one element named by the item's type name
// Reading makes an item by its element name ("table" is read as
// "base.table"; a dotted name is a factory name as it stands), and
// integer attributes that are missing read 0.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/component.h"
#include "reports/model/md_body_interfaces.h"
#include "reports/model/md_notificator.h"

namespace kuv {
class TWinControl;
}

namespace kuv::Reports {

class TMDBodyRow;
class TMDBodyCol;

class TMDBodyTable : public TComponent, public IMDDragable, public IMDSerializable, public IMDBodyTable {
 public:
  explicit TMDBodyTable(IMDPage* page);
  // Tells the rows it is going, then frees them.
  ~TMDBodyTable() override;
  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const TGUID& iid, void** obj) override { return QueryInterface(iid, obj) == S_OK; }

  // IMDPageItem
  IntfPtr<IMDRect> GetMargins() override { return IntfPtr<IMDRect>(margins_.get()); }
  IntfPtr<IMDRect> GetBoundsRect() override;
  void SetBoundsRect(IMDRect* rect) override;
  IntfPtr<IMDRect> GetScreenRect() override;
  IntfPtr<IMDPageItem> GetParentItem() override;
  std::string GetTypeCaption() override { return "tabela de corpo"; }
  std::string GetTypeName() override { return "bodytable"; }
  uint8_t GetItemKind() override { return ikOther; }
  void Invalidate() override;
  void Show() override {}
  void Hide() override {}
  void Deselect() override {}
  std::string GetName() override { return Name(); }
  void SetName(const std::string& name) override { TComponent::SetName(name); }
  void SetBounds(int32_t, int32_t, int32_t, int32_t) override {}
  TComponent* GetObject() override { return this; }
  void Delete() override { DeleteSelected(); }
  IntfPtr<IMDPageItem> GetContainerItem() override;
  void SetContainerItem(IMDPageItem* item) override;

  // IMDDragable: the table takes what is dropped on it.
  void DragDrop(IInterface*, int32_t, int32_t) override {}
  void DragOver(IInterface*, int32_t, int32_t, TDragState, bool& accept) override { accept = true; }

  // IMDSerializable
  void SaveToXML(TXmlElement element) override;
  // Clears the table and reads it; a failure keeps the rows read so far.
  // Changed once at the end.
  void LoadFromXML(TXmlElement element) override;

  // IMDBodyTable. Indexes outside the table raise the list-index error;
  // the selection setters store without a check.
  IntfPtr<IMDBodyRow> GetRow(int32_t index) override;
  int32_t GetRowCount() override { return static_cast<int32_t>(rows_.size()); }
  IntfPtr<IMDBodyRow> GetSelectedRow() override { return GetRow(selectedRow_); }
  IntfPtr<IMDBodyCol> GetSelectedCell() override;
  IntfPtr<IMDBodyCol> GetOwnerCell() override { return ownerCell_; }
  int32_t GetSelectedColIndex() override { return selectedCol_; }
  int32_t GetSelectedRowIndex() override { return selectedRow_; }
  // Through the owner cells up to the top table.
  IntfPtr<IMDPage> GetPage() override;
  void SetSelectedColIndex(int32_t index) override { selectedCol_ = index; }
  void SetSelectedRowIndex(int32_t index) override { selectedRow_ = index; }
  // Appends empty rows or deletes rows from the end; no Changed.
  void SetRowCount(int32_t count) override;
  // No Changed.
  void DeleteRow(int32_t index) override;
  // A row with the first row's cell widths, height 0.
  IntfPtr<IMDBodyRow> InsertRow(int32_t index) override;
  // A new cell in every row, splitting the cell at the index (the last one
  // at the end); answers the last row's new cell.
  IntfPtr<IMDBodyCol> InsertCol(int32_t index) override;
  // Clears the cells' items and nested tables, then frees the rows; no Changed.
  void Clear() override;
  // A nested table tells its owner cell; the top table fires OnChange.
  void Changed() override;
  int32_t GetDefaultRowHeight() override { return defaultRowHeight_; }
  void SetDefaultRowHeight(int32_t value) override { defaultRowHeight_ = value; }
  bool GetRowHeightsInPercent() override { return rowHeightsInPercent_; }
  void SetRowHeightsInPercent(bool value) override { rowHeightsInPercent_ = value; }

  // The designer's delete: the selected cell, or an emptied row.
  void DeleteSelected();
  // Brings the selection back inside the table after a row or cell went.
  void FixSelection();
  TMDBodyRow& Row(int index) const;
  TMDBodyRow& AppendRow();
  // A row of cells sharing the width equally (the last takes the rest).
  TMDBodyRow& AppendRowOfCells(int32_t columns);
  int IndexOfRow(const TMDBodyRow* row) const;
  // The page's control, when the page has one.
  TWinControl* PageControl();
  TMDFreeNotificator& Notificator() const { return *notificator_; }
  const TRect& Bounds() const { return bounds_; }

  std::function<void(TMDBodyTable& sender)> OnChange;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override;
  // A control that is a cell's item is going: the cells forget it.
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void FreeRow(int index);
  void ReadRows(TXmlElement element);
  void ReadCell(TMDBodyRow& row, TXmlElement td);

  std::vector<std::unique_ptr<TMDBodyRow>> rows_;
  IntfPtr<IMDBodyCol> ownerCell_;
  IntfPtr<IMDPage> page_;
  TRect bounds_;
  int32_t selectedRow_ = -1;
  int32_t selectedCol_ = -1;
  std::unique_ptr<TMDRect> boundsRect_;
  std::unique_ptr<TMDRect> margins_;
  int32_t defaultRowHeight_ = 30;
  bool rowHeightsInPercent_ = true;
  std::unique_ptr<TMDFreeNotificator> notificator_;
  bool loading_ = false;
};

// The table is present, row is a row of it and col a cell of that row.
bool BodyTableHasCell(IMDBodyTable* table, int32_t col, int32_t row);

}  // namespace kuv::Reports
