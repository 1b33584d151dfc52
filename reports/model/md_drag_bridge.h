#pragma once
// The designer's drag and drop between document controls. The control
// layer's drag manager carries a drag from a source control to the control
// under the pointer (CM_DRAG); document controls take part through
// IMDDragable, whose coordinates are screen coordinates, and see the source
// as the interface of the source control.
#include "client/ui/drag_manager.h"
#include "reports/model/md_interfaces.h"

namespace kuv::Reports {

// The source control's interface, or none when it offers none.
IntfPtr<IInterface> DragSourceInterface(TControl* source);

// Passes a CM_DRAG drag-over or drop at control to target; answers false
// for any other message (left to the control).
bool DispatchDragMessage(TControl& control, IMDDragable& target, TMessage& message);

// A press that becomes a drag once the pointer moved 5 pixels: the source
// control's mouse handlers drive it.
class TMDDragStarter {
 public:
  void Press(TControl& source, const TRect& itemRect, int32_t x, int32_t y) { drag_.BeginDrag(&source, itemRect, x, y); }
  void Move(TControl& source, int32_t x, int32_t y) { drag_.DragMove(&source, x, y); }
  void Release(TControl& source, int32_t x, int32_t y) { drag_.EndDrag(&source, x, y); }
  bool Dragging() const { return drag_.Dragging(); }
  bool Armed() const { return drag_.Armed(); }

 private:
  TDragManager drag_;
};

}  // namespace kuv::Reports
