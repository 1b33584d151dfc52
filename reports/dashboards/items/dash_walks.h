#pragma once
// The walks that every dashboard class shares. Walking upwards always asks
// IMDLogicalParent first and takes the parent control only when the control
// does not implement it: drill dashboards live in their own windows but
// belong to the item that opened them.
#include <string>

#include "platform/controls/win_control.h"
#include "reports/dashboards/items/dash_interfaces.h"

namespace kuv {
class TkuvVariantTagBag;
class TSelector;
}

namespace kuv::Reports {

class TMDODashboard;

// The interface T of a component, when it implements it.
template <class T>
IntfPtr<T> ComponentAs(TComponent* component) {
  T* out = nullptr;
  if (component && component->GetInterface(IIDOf<T>(), reinterpret_cast<void**>(&out))) return IntfPtr<T>::Attach(out);
  return {};
}

// nullptr for nullptr.
TWinControl* GetLogicalParent(TControl* control);
// The first dashboard among the control and its logical ancestors.
TMDODashboard* FindDashboard(TControl* control);
// The last (outermost) one.
TMDODashboard* FindOutermostDashboard(TControl* control);
// A dashboard is found and is placed in no window, as in the server.
bool IsInDetachedDashboard(TControl* control);
// The first component owned by root whose name equals name (ASCII case
// ignored); a windowed component's own components are searched before the
// next one.
TComponent* FindComponentByName(TComponent* root, const std::string& name);
// The tab of the notebook page the item lies on: its parent is a page of a
// tab bar (the parent's parent); nullptr elsewhere.
TSelector* NotebookTabOf(TControl* item);
// ClearTags, then every tag of the bag in order.
void CopyTags(IMDDashViewlet& viewlet, const TkuvVariantTagBag& tags);

}  // namespace kuv::Reports
