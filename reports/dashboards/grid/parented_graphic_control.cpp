/*
 * Places a control that has no window of its own by bounds kept relative to its container. The
 * setters all end in SetBounds, which stores the logical bounds and lets UpdateBounds turn them
 * into real ones and choose the parent window. The container and its list of children point at
 * each other, so joining and leaving change both sides.
 */
#include "reports/dashboards/grid/parented_graphic_control.h"

#include <algorithm>

#include "platform/controls/win_control.h"
#include "platform/core/exception.h"
#include "reports/dashboards/grid/container_graphic_control.h"

namespace kuv {

TParentedGraphicControl::TParentedGraphicControl() = default;

TParentedGraphicControl::~TParentedGraphicControl() {
  Destroying();
  LeaveContainer();
}

void TParentedGraphicControl::LeaveContainer() {
  if (!container_) return;
  RemoveFreeNotification(container_);
  auto& list = container_->children_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  container_ = nullptr;
}

void TParentedGraphicControl::SetContainer(TControl* control) {
  auto* container = dynamic_cast<TContainerGraphicControl*>(control);
  // The check comes before LeaveContainer, so a refused control leaves the old placement
  // untouched, and the cast to TWinControl below relies on it; nullptr passes and ends with no
  // parent.
  if (control && !container && !control->IsWindowed()) throw Exception("Invalid parent class");
  LeaveContainer();
  if (!container) {
    SetParent(static_cast<TWinControl*>(control));
    UpdateBounds();
    return;
  }
  container_ = container;
  FreeNotification(container);
  container->children_.push_back(this);
  if (container->Parent()) UpdateBounds();
}

void TParentedGraphicControl::SetLeft(int32_t value) { SetBounds(value, Top(), Width(), Height()); }
void TParentedGraphicControl::SetTop(int32_t value) { SetBounds(Left(), value, Width(), Height()); }
void TParentedGraphicControl::SetWidth(int32_t value) { SetBounds(Left(), Top(), value, Height()); }
void TParentedGraphicControl::SetHeight(int32_t value) { SetBounds(Left(), Top(), Width(), value); }

void TParentedGraphicControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  // Negative sizes become 0: left 10 with width -4 is stored as 10 to 10.
  logical_ = {left, top, left + std::max(width, 0), top + std::max(height, 0)};
  UpdateBounds();
}

void TParentedGraphicControl::UpdateBounds() {
  // With the container at 100 and a logical left of 10, the real left is 110.
  const int32_t dx = container_ ? container_->Left() : 0;
  const int32_t dy = container_ ? container_->Top() : 0;
  TControl::SetBounds(logical_.Left + dx, logical_.Top + dy, logical_.Width(), logical_.Height());
  if (container_) SetParent(container_->Visible() ? container_->Parent() : nullptr);
}

TControl* TParentedGraphicControl::Host() const {
  if (container_) return container_;
  return Parent();
}

void TParentedGraphicControl::InvalidateArea(const TRect& rect) {
  TWinControl* window = Parent();
  if (!window || !window->HandleAllocated()) return;
  const TRect shifted = rect.Offset(BoundsRect().Left, BoundsRect().Top);
  window->InvalidateRect(&shifted, false);
}

void TParentedGraphicControl::Notification(TComponent* component, TOperation operation) {
  TControl::Notification(component, operation);
  // The container is going and its child list with it, so only the pointer is dropped.
  if (operation == TOperation::opRemove && component == container_) container_ = nullptr;
}

}  // namespace kuv
