#pragma once
// TMDODashGrid: the data grid of a dashboard table. Its columns are
// dragged out as page-item information (a field with its caption), items of
// other controls are dropped between its columns, and its users' column
// layouts are kept apart from those of the same transaction elsewhere.
#include <functional>
#include <string>

#include "client/grids/db_grid_ex.h"
#include "reports/model/md_page_item_info.h"

namespace kuv::Reports {

class TMDODashGrid : public TDBGridEx, public IMDPageItemInfo {
 public:
  explicit TMDODashGrid(TAsyncLookupResolver* resolver = nullptr);

  int32_t QueryInterface(const TGUID& iid, void** obj) override {
    return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
  }
  // The grid belongs to its owner, not to the references handed out.
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const TGUID& iid, void** obj) override;

  // The column under the last press (nil when none, or when the column has
  // gone since), and whether the press lay left of its title's middle.
  TColumn* PressedColumn();
  bool InsertBefore() const { return insertBefore_; }
  // The data column under the point, nil when none; a found column sets
  // InsertBefore from the point's half of its title.
  TColumn* ColumnAtPoint(int32_t x, int32_t y);

  std::string LayoutKeyPrefix;
  bool UseLayoutKeyPrefix = false;
  // Another control's item was dropped at column position index (reserved 0).
  std::function<void(TControl* source, int32_t reserved, int32_t index)> OnColumnDropped;
  // The grid got the focus.
  kuv::TNotifyEvent OnEnter;
  // The grid's own dragged column was taken (reserved -1).
  std::function<void(TMDODashGrid& grid, const std::string& text, int32_t reserved)> OnDragDone;

  // IMDPageItemInfo: the pressed column as a field (kind 0) with its
  // caption; nil without one. The index is not used.
  IntfPtr<IMDOInfo> GetDragInfo(int32_t index) override;
  void EndDrag(const std::string& text, bool accepted) override;

  void GetLayoutKeySuffix(std::string& suffix) override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDODashGrid");
    TDBGridEx::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void DoEnter() override {
    TDBGridEx::DoEnter();
    if (OnEnter) OnEnter(this);
  }

 private:
  // A drop from another control: at the pressed column (after it unless
  // the press lay in its left half), else after the last column.
  void ColumnDropped(TControl* source);

  TColumn* pressed_ = nullptr;
  bool insertBefore_ = false;
};

}  // namespace kuv::Reports
