#include "reports/model/md_drag_bridge.h"

namespace kuv::Reports {

IntfPtr<IInterface> DragSourceInterface(TControl* source) {
  IInterface* intf = nullptr;
  if (source && source->GetInterface(IID_IInterface, reinterpret_cast<void**>(&intf)))
    return IntfPtr<IInterface>::Attach(intf);
  return {};
}

bool DispatchDragMessage(TControl& control, IMDDragable& target, TMessage& message) {
  if (message.Msg != CM_DRAG) return false;
  auto& rec = *reinterpret_cast<TDragRec*>(message.LParam);
  if (rec.Message == TDragMessage::dmStartDrag) return false;
  const IntfPtr<IInterface> source = DragSourceInterface(rec.Source);
  const TPoint at = control.ClientToScreen(rec.Pos);
  if (rec.Message == TDragMessage::dmDragDrop) {
    target.DragDrop(source.get(), at.X, at.Y);
  } else {
    bool accept = rec.Accept;
    target.DragOver(source.get(), at.X, at.Y, static_cast<Reports::TDragState>(rec.State), accept);
    rec.Accept = accept;
  }
  return true;
}

}  // namespace kuv::Reports
