#pragma once
// TMDBodyCol: a cell of a body-table row, reference counted. It holds a
// counted reference to its page item, or a nested body table, never both,
// and forgets its row when the row goes first.
#include <memory>

#include "reports/model/md_body_interfaces.h"
#include "reports/model/persistent_interfaced_object.h"

namespace kuv {
class TControl;
}

namespace kuv::Reports {

class TMDBodyRow;
class TMDBodyTable;

class TMDBodyCol : public TRefCountedPersistentInterfacedObject, public IMDBodyCol {
 public:
  explicit TMDBodyCol(TMDBodyRow& row);
  // Releases its item and nested table.
  ~TMDBodyCol() override;
  KUV_MD_QUERY(TMDBodyCol, IMDBodyCol, IMDPageItem)
  std::string ClassName() const override { return "TMDBodyCol"; }

  // IMDPageItem
  IntfPtr<IMDRect> GetMargins() override { return {}; }
  IntfPtr<IMDRect> GetBoundsRect() override;
  void SetBoundsRect(IMDRect* rect) override;
  IntfPtr<IMDRect> GetScreenRect() override;
  IntfPtr<IMDPageItem> GetParentItem() override;
  std::string GetTypeCaption() override { return "coluna"; }
  std::string GetTypeName() override { return "td"; }
  uint8_t GetItemKind() override { return ikOther; }
  void Invalidate() override;
  void Show() override {}
  void Hide() override {}
  void Deselect() override {}
  std::string GetName() override { return {}; }
  void SetName(const std::string&) override {}
  void SetBounds(int32_t, int32_t, int32_t, int32_t) override {}
  TComponent* GetObject() override { return nullptr; }
  // Clears the cell, then its row deletes it.
  void Delete() override;
  IntfPtr<IMDPageItem> GetContainerItem() override { return {}; }
  void SetContainerItem(IMDPageItem*) override {}

  // IMDBodyCol
  IntfPtr<IMDPageItem> GetItem() override { return item_; }
  IntfPtr<IMDBodyTable> GetNestedTable() override { return nestedTable_; }
  IntfPtr<IMDRect> GetBounds() override { return GetBoundsRect(); }
  void SetBounds(IMDRect* rect) override { SetBoundsRect(rect); }
  IntfPtr<IMDBodyRow> GetRow() override;
  int32_t GetDataCols() override { return dataCols_; }
  // None clears the cell; a body table becomes the nested table; another
  // item becomes the item, its control parented to the page control. What
  // the cell held before is released first. Then Changed.
  void SetItem(IMDPageItem* item) override;
  void MoveItemFrom(IMDBodyCol* cell) override;
  // A table on the same page with this cell as owner, rows of cells; it
  // takes over the cell's item. No Changed.
  IntfPtr<IMDBodyTable> CreateNestedTable(int32_t columns, int32_t rows) override;
  int32_t GetWidth() override { return width_; }
  void SetWidth(int32_t value) override { width_ = value; }
  int32_t GetIndex() override;
  // Releases the item and the nested table (cleared first); no Changed.
  void Clear() override;
  void Changed() override;

  // Below 1 stores 1; Changed.
  void SetDataCols(int32_t value);
  // The reader's: below 1 stores 1, no Changed.
  void LoadDataCols(int32_t value) { dataCols_ = value < 1 ? 1 : value; }
  TMDBodyRow* Row() const { return row_; }
  TMDBodyTable* Table() const;
  // The control of the item, when it is one (the table watches it).
  TControl* ItemControl() const { return itemControl_; }
  // The item's control is going: forget the item without touching it.
  void ForgetItem();
  // The nested table is going: forget it without touching it.
  void NestedTableGone(const IMDBodyTable* table);

 private:
  // Nothing watches the item's control once the row is gone: let it go now.
  void RowGone(void*) {
    ReleaseItem();
    row_ = nullptr;
  }
  void ReleaseItem();
  void ReleaseNestedTable();

  int32_t width_ = 0;
  IntfPtr<IMDPageItem> item_;
  TControl* itemControl_ = nullptr;
  IntfPtr<IMDBodyTable> nestedTable_;
  TRect bounds_;
  TMDBodyRow* row_;
  int32_t dataCols_ = 1;
  std::unique_ptr<TMDRect> boundsRect_;
};

}  // namespace kuv::Reports
