/*
 * Declares the contracts by which a body table, its rows and its cells reach one another without
 * naming concrete classes. A table hands out rows, a row hands out cells, and a cell leads back to
 * its row and may hold a further table, so layouts can nest. Tables and cells are page items
 * themselves; a row is not. Getters that answer an IntfPtr hand the caller a counted reference,
 * while setters take plain pointers.
 */
#pragma once
// The interfaces of the body table, its rows and its cells.
#include <cstdint>

#include "reports/model/md_interfaces.h"

namespace kuv::Reports {

struct IMDBodyRow;
struct IMDBodyCol;

struct IMDBodyTable : virtual IMDPageItem {
  static constexpr TGUID IID{0xB4695D74, 0xA185, 0x4C0E, {0x91, 0xEC, 0xA9, 0x43, 0x4A, 0xDF, 0xA5, 0xA4}};
  virtual IntfPtr<IMDBodyRow> GetRow(int32_t index) = 0;
  virtual int32_t GetRowCount() = 0;
  virtual IntfPtr<IMDBodyRow> GetSelectedRow() = 0;
  // Needs a selection: with none the row index is -1, and TMDBodyTable raises instead of answering
  // null.
  virtual IntfPtr<IMDBodyCol> GetSelectedCell() = 0;
  virtual IntfPtr<IMDBodyCol> GetOwnerCell() = 0;
  virtual int32_t GetSelectedColIndex() = 0;
  virtual int32_t GetSelectedRowIndex() = 0;
  virtual IntfPtr<IMDPage> GetPage() = 0;
  virtual void SetSelectedColIndex(int32_t index) = 0;
  virtual void SetSelectedRowIndex(int32_t index) = 0;
  virtual void SetRowCount(int32_t count) = 0;
  virtual void DeleteRow(int32_t index) = 0;
  // Takes GetRowCount() as an index too, which appends.
  virtual IntfPtr<IMDBodyRow> InsertRow(int32_t index) = 0;
  // Adds a cell to each row and answers the one in the last row, or null when the table has no
  // rows.
  virtual IntfPtr<IMDBodyCol> InsertCol(int32_t index) = 0;
  virtual void Clear() = 0;
  virtual void Changed() = 0;
  virtual int32_t GetDefaultRowHeight() = 0;
  virtual void SetDefaultRowHeight(int32_t value) = 0;
  virtual bool GetRowHeightsInPercent() = 0;
  virtual void SetRowHeightsInPercent(bool value) = 0;
};

struct IMDBodyRow : virtual IInterface {
  static constexpr TGUID IID{0x4B425F2D, 0x59D2, 0x48BD, {0x82, 0xC9, 0x0E, 0xEE, 0x5C, 0x3D, 0xC7, 0x2F}};
  virtual IntfPtr<IMDBodyCol> GetCol(int32_t index) = 0;
  virtual int32_t GetColCount() = 0;
  virtual void SetColCount(int32_t count) = 0;
  virtual IntfPtr<IMDRect> GetBounds() = 0;
  virtual void SetBounds(IMDRect* rect) = 0;
  virtual IntfPtr<IMDBodyTable> GetTable() = 0;
  // Answers -1 once the row has lost its table.
  virtual int32_t GetIndex() = 0;
  virtual void DeleteCol(int32_t index) = 0;
  virtual void Changed() = 0;
  virtual int32_t GetHeight() = 0;
  virtual void SetHeight(int32_t value) = 0;
};

struct IMDBodyCol : virtual IMDPageItem {
  static constexpr TGUID IID{0xCCF930FB, 0x590E, 0x4E37, {0xB7, 0x2E, 0x8D, 0x9B, 0x0D, 0xDF, 0xD2, 0x9D}};
  virtual IntfPtr<IMDPageItem> GetItem() = 0;
  virtual IntfPtr<IMDBodyTable> GetNestedTable() = 0;
  virtual IntfPtr<IMDRect> GetBounds() = 0;
  using IMDPageItem::SetBounds;
  // Without the using line above, this overload would hide the page item's SetBounds with four
  // coordinates.
  virtual void SetBounds(IMDRect* rect) = 0;
  virtual IntfPtr<IMDBodyRow> GetRow() = 0;
  virtual int32_t GetDataCols() = 0;
  virtual void SetItem(IMDPageItem* item) = 0;
  virtual void MoveItemFrom(IMDBodyCol* cell) = 0;
  virtual IntfPtr<IMDBodyTable> CreateNestedTable(int32_t columns, int32_t rows) = 0;
  // A share of the row; 0 counts as 100 when cells are split or scaled.
  virtual int32_t GetWidth() = 0;
  virtual void SetWidth(int32_t value) = 0;
  virtual int32_t GetIndex() = 0;
  // Invalidate is the page item's: the cell's rectangle on the page control.
  virtual void Clear() = 0;
  virtual void Changed() = 0;
};

}  // namespace kuv::Reports
