/*
 * Lets a data grid give out its columns as page items and take in items from other controls. A
 * mouse press records the column and the half of its title that was hit; this state both names the
 * field to drag and places a drop. A completed drop or the end of a drag clears the pressed
 * column. Layout keys can also get a prefix of their own.
 */
#include "reports/dashboards/items/dash_grid.h"

#include "client/ui/drag_manager.h"
#include "reports/model/md_object_info.h"

namespace kuv::Reports {

namespace {

constexpr uint8_t kFieldInfo = 0;

}  // namespace

TMDODashGrid::TMDODashGrid(TAsyncLookupResolver* resolver) : TDBGridEx(resolver) {}

bool TMDODashGrid::GetInterface(const TGUID& iid, void** obj) {
  if (iid == IMDPageItemInfo::IID) {
    *obj = static_cast<IMDPageItemInfo*>(this);
    // No reference is added, as the grid's counting methods do nothing.
    return true;
  }
  return TDBGridEx::GetInterface(iid, obj);
}

// Columns are rebuilt with their data: a press on a column that has gone is no press.
TColumn* TMDODashGrid::PressedColumn() {
  // The pointer is only looked up among the live columns, not followed, as its column may be gone.
  if (pressed_ && Columns().IndexOf(pressed_) < 0) pressed_ = nullptr;
  return pressed_;
}

TColumn* TMDODashGrid::ColumnAtPoint(int32_t x, int32_t y) {
  const TGridCoord cell = MouseCoord(x, y);
  const int32_t index = RawToDataColumn(cell.X);
  if (cell.X < 0 || index < 0 || index >= static_cast<int32_t>(VisibleColumns().size())) return nullptr;
  const TRect title = CellRect(cell.X, 0);
  // For a title from 100 to 200, x 149 means before and x 150 after. A miss returns earlier and
  // leaves the last value.
  insertBefore_ = x < (title.Left + title.Right) / 2;
  return VisibleColumns()[static_cast<size_t>(index)];
}

void TMDODashGrid::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TDBGridEx::MouseDown(button, shift, x, y);
  pressed_ = ColumnAtPoint(x, y);
}

void TMDODashGrid::WndProc(TMessage& message) {
  TDBGridEx::WndProc(message);
  if (message.Msg != CM_DRAG) return;
  TDragRec& rec = *reinterpret_cast<TDragRec*>(message.LParam);
  if (rec.Message == TDragMessage::dmDragOver) {
    IntfPtr<IMDPageItemInfo> info;
    // Set after the base class has run, so this answer on acceptance is the one that stands.
    rec.Accept = GetPageItemInfoIntf(rec.Source, info, true);
  } else if (rec.Message == TDragMessage::dmDragDrop && rec.Source != this) {
    ColumnDropped(rec.Source);
  }
}

void TMDODashGrid::ColumnDropped(TControl* source) {
  TColumn* pressed = PressedColumn();
  // With column 2 pressed, the drop goes to 2 or 3 depending on the half. It is worked out before
  // the press is cleared.
  const int32_t position = pressed ? pressed->Index() + (insertBefore_ ? 0 : 1) : Columns().Count();
  pressed_ = nullptr;
  if (OnColumnDropped) OnColumnDropped(source, 0, position);
}

IntfPtr<IMDOInfo> TMDODashGrid::GetDragInfo(int32_t) {
  TColumn* pressed = PressedColumn();
  if (!pressed) return {};
  return NewMDOInfo(kFieldInfo, pressed->FieldName(), pressed->Title().Caption());
}

void TMDODashGrid::EndDrag(const std::string& text, bool) {
  pressed_ = nullptr;
  if (OnDragDone) OnDragDone(*this, text, -1);
}

void TMDODashGrid::GetLayoutKeySuffix(std::string& suffix) {
  TDBGridEx::GetLayoutKeySuffix(suffix);
  // The prefix goes in front of the base's suffix: "A" and "B" give "A\B".
  if (UseLayoutKeyPrefix) suffix = LayoutKeyPrefix + "\\" + suffix;
}

}  // namespace kuv::Reports
