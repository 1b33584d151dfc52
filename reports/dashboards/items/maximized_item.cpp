/*
 * Lends a page item's control to this panel and gives it back. Show switches between Maximize and
 * Restore, and a double click goes through Show too. The item, its control and the saved
 * alignment, parent and bounds belong together and have meaning only while an item is maximised.
 * If the control is destroyed meanwhile, Notification drops it, so Restore never touches it.
 */
#include "reports/dashboards/items/maximized_item.h"

#include "platform/controls/win_control.h"

namespace kuv::Reports {

TMDOMaximizedItem::TMDOMaximizedItem() {
  SetStyle(TdmPanelStyle::psContent);
  SetAlign(TAlign::alClient);
  SetVisible(false);
}

TMDOMaximizedItem::~TMDOMaximizedItem() {
  Destroying();
  if (control_) control_->RemoveFreeNotification(this);
  (void)item_.Detach();
}

void TMDOMaximizedItem::Show(IMDPageItem* item) {
  if (item_) Restore();
  else if (item) Maximize(*item);
  else return;
  if (OnMaximizeChanged) OnMaximizeChanged(item_.get());
}

void TMDOMaximizedItem::Maximize(IMDPageItem& item) {
  auto* control = dynamic_cast<TControl*>(item.GetObject());
  if (!control) return;
  item.Hide();
  item_ = &item;
  control_ = control;
  control_->FreeNotification(this);
  // Saved before the control is moved, because SetParent and SetAlign below change these values.
  align_ = control->Align();
  parent_ = control->Parent();
  bounds_ = control->BoundsRect();
  control->SetParent(this);
  control->SetAlign(TAlign::alClient);
  item.Show();
  SetVisible(true);
}

void TMDOMaximizedItem::Restore() {
  SetVisible(false);
  const IntfPtr<IMDPageItem> item = std::move(item_);
  item_.reset();
  // Cleared before the control moves back, so the holder already counts as empty during the steps
  // below.
  TControl* control = std::exchange(control_, nullptr);
  if (!control) return;
  control->RemoveFreeNotification(this);
  item->Hide();
  control->SetAlign(align_);
  control->SetParent(parent_);
  // Bounds are relative to the parent, so they follow it.
  control->SetBounds(bounds_.Left, bounds_.Top, bounds_.Width(), bounds_.Height());
  item->Show();
}

void TMDOMaximizedItem::AdjustClientRect(TRect& rect) {
  TdmPanel::AdjustClientRect(rect);
  if (!item_) return;
  if (const IntfPtr<IMDRect> margins = item_->GetMargins()) {
    rect.Left += margins->GetLeft();
    rect.Top += margins->GetTop();
  }
}

void TMDOMaximizedItem::DblClick() {
  TdmPanel::DblClick();
  if (item_) Show(nullptr);
}

void TMDOMaximizedItem::Notification(TComponent* component, TOperation operation) {
  TdmPanel::Notification(component, operation);
  // The item's control is being destroyed: nothing may reach it any more.
  if (operation == TOperation::opRemove && component == control_) {
    control_ = nullptr;
    (void)item_.Detach();
    SetVisible(false);
  }
}

}  // namespace kuv::Reports
