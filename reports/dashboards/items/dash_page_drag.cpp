// Dragging a portal page's item by its caption band: the item's control is
// hidden, a caption window follows the mouse and a still picture of the
// page marks the cell under it; the drop moves the item in the grid.
#include "reports/dashboards/items/dash_page.h"

#include "reports/dashboards/items/dash_page_geometry.h"
#include "reports/dashboards/items/feedback_item.h"
#include "reports/model/md_rect.h"

namespace kuv::Reports {

namespace {

std::string DragCaption(IMDPageItem& item) {
  if (const IntfPtr<IMDDataArea> area = Supports<IMDDataArea>(&item)) return area->GetDescription();
  return item.GetTypeCaption();
}

TRect ScreenRect(const TControl& control, const TRect& r) {
  const TPoint topLeft = control.ClientToScreen({r.Left, r.Top});
  return {topLeft.X, topLeft.Y, topLeft.X + r.Width(), topLeft.Y + r.Height()};
}

}  // namespace

void TMDODashPage::BeginItemDrag(int32_t x, int32_t y) {
  dragItem_ = ItemAtPoint({x, y});
  dragSourceCell_ = CellAtPoint({x, y});
  if (!captionGrab_ || !dragItem_) {
    (void)dragItem_.Detach();
    dragSourceCell_ = nullptr;
    return;
  }
  SetCaptureControl(this);
  dragControl_ = DashPageItemControl(*dragItem_);
  if (dragControl_) dragControl_->SetVisible(false);
  feedback_->SetCaption(DragCaption(*dragItem_));
  feedback_->ShowAt(ScreenRect(*this, DashPageItemParts(*dragItem_).Frame));
  // Made after the control is hidden: the picture shows the page without it.
  dropOverlay_ = std::make_unique<TMDOCloneControlImage>(this);
}

void TMDODashPage::DragOverOverlay(TDragState state, int32_t x, int32_t y) {
  if (!dragItem_) return;
  if (state == TDragState::dsDragLeave) {
    DropAt(x, y);
    return;
  }
  if (state != TDragState::dsDragMove) return;
  if (const IntfPtr<IMDBodyCol> cell = CellAtPoint({x, y}); cell && dropOverlay_) {
    const TPoint offset = dropOverlay_->ScreenToClient(ClientToScreen({0, 0}));
    dropOverlay_->SetTarget(cell.get(), MDRectToRect(*cell->GetBounds()).Offset(offset.X, offset.Y),
                            {x + offset.X, y + offset.Y});
  }
  const TPoint screen = ClientToScreen({x, y});
  feedback_->MoveTo(screen.X, screen.Y);
}

void TMDODashPage::DropAt(int32_t x, int32_t y) {
  if (dragItem_ && dragSourceCell_) {
    if (const IntfPtr<IMDBodyCol> cell = CellAtPoint({x, y})) {
      const TDashDropZone zone =
          DropZoneAt(DropMarkRect(MDRectToRect(*cell->GetBounds())), static_cast<bool>(cell->GetItem()), x);
      MoveByDrop(*cell, *dragSourceCell_, zone);
    } else if (const int32_t column = x >= 0 && Width() >= columns_ ? x / (Width() / columns_) : columns_;
               column < columns_) {
      // Below the cells: a new row at the bottom of the column under x.
      AppendGridRow();
      if (const IntfPtr<IMDBodyCol> bottom = ColumnBottomCell(column))
        MoveByDrop(*bottom, *dragSourceCell_, TDashDropZone::dzCentre);
    }
  }
  EndItemDrag();
}

void TMDODashPage::EndItemDrag() {
  if (dragControl_) dragControl_->SetVisible(true);
  dragControl_ = nullptr;
  (void)dragItem_.Detach();
  dragSourceCell_ = nullptr;
  feedback_->HideWindow();
  dropOverlay_.reset();
  if (GetCaptureControl() == this) SetCaptureControl(nullptr);
  Invalidate();
}

}  // namespace kuv::Reports
