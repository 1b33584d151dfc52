#pragma once
// TMDBodyRow: a row of a body table, owned by its table. It holds one
// counted reference per cell and forgets its table when the table goes
// first (the table's notificator); its own notificator tells its cells.
#include <memory>

#include "reports/model/interfaced_object_list.h"
#include "reports/model/md_body_interfaces.h"
#include "reports/model/md_notificator.h"
#include "reports/model/persistent_interfaced_object.h"

namespace kuv::Reports {

class TMDBodyTable;
class TMDBodyCol;

class TMDBodyRow : public TPersistentInterfacedObject, public IMDBodyRow {
 public:
  explicit TMDBodyRow(TMDBodyTable& table);
  // Tells its cells, leaves its table's notificator, drops its cells.
  ~TMDBodyRow() override;
  KUV_MD_QUERY(TMDBodyRow, IMDBodyRow)
  std::string ClassName() const override { return "TMDBodyRow"; }

  IntfPtr<IMDBodyCol> GetCol(int32_t index) override;
  int32_t GetColCount() override { return cols_->Count(); }
  // One more cell halves the last one; more cells scale the present ones
  // to make room (rounding halves to even) and share what they gave up;
  // fewer cells delete from the end.
  void SetColCount(int32_t count) override;
  IntfPtr<IMDRect> GetBounds() override;
  void SetBounds(IMDRect* rect) override;
  IntfPtr<IMDBodyTable> GetTable() override;
  int32_t GetIndex() override;
  // Removes the cell and brings the widths back to a sum of 100 (dropping
  // fractions; the last cell takes the rest).
  void DeleteCol(int32_t index) override;
  void Changed() override;
  int32_t GetHeight() override { return height_; }
  // Stores and calls Changed when the value differs.
  void SetHeight(int32_t value) override;

  TMDBodyCol& Col(int index) const;
  int IndexOfCol(const TMDBodyCol* cell) const;
  TMDBodyCol& AppendCol(int32_t width);
  TMDBodyCol& InsertNewCol(int index, int32_t width);
  // The table, or nullptr once it is gone.
  TMDBodyTable* Table() const { return table_; }
  TMDFreeNotificator& Notificator() const { return *notificator_; }
  // Sets the height without Changed (the reader's).
  void LoadHeight(int32_t value) { height_ = value; }

 private:
  void TableGone(void*) { table_ = nullptr; }
  void RemoveCol(int index);

  TMDBodyTable* table_;
  std::unique_ptr<TInterfacedObjectList> cols_;
  TRect bounds_;
  std::unique_ptr<TMDRect> boundsRect_;
  int32_t height_ = 0;
  std::unique_ptr<TMDFreeNotificator> notificator_;
};

}  // namespace kuv::Reports
