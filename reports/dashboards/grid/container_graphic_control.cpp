#include "reports/dashboards/grid/container_graphic_control.h"

namespace kuv {

void TContainerGraphicControl::UpdateBounds() {
  TParentedGraphicControl::UpdateBounds();
  for (TParentedGraphicControl* child : children_) child->UpdateBounds();
}

void TContainerGraphicControl::WndProc(TMessage& message) {
  // Children follow the visibility before the change is handled and the
  // place after the move.
  if (message.Msg == CM_VISIBLECHANGED) UpdateBounds();
  TParentedGraphicControl::WndProc(message);
  if (message.Msg == WM_MOVE) UpdateBounds();
}

}  // namespace kuv
