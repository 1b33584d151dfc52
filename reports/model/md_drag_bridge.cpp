#include "reports/model/md_drag_bridge.h"

namespace kuv::Reports {

namespace {

// A query for IInterface answers the object's first interface, whose
// address is not its IInterface part when interfaces derive virtually: the
// source is asked for the interfaces drags look for and converted properly.
template <class T>
bool AskSource(TControl& source, IntfPtr<IInterface>& found) {
  T* intf = nullptr;
  if (!source.GetInterface(T::IID, reinterpret_cast<void**>(&intf))) return false;
  const IntfPtr<T> held = IntfPtr<T>::Attach(intf);
  found = IntfPtr<IInterface>(static_cast<IInterface*>(held.get()));
  return true;
}

}  // namespace

IntfPtr<IInterface> DragSourceInterface(TControl* source) {
  IntfPtr<IInterface> found;
  if (source) {
    (void)(AskSource<IMDDataItemDragSource>(*source, found) || AskSource<IMDSelectorSource>(*source, found) ||
           AskSource<IMDNewItemDragSource>(*source, found) || AskSource<IMDGroupInfoSource>(*source, found) ||
           AskSource<IMDPageItem>(*source, found));
  }
  return found;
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
