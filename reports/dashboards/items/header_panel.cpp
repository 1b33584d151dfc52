#include "reports/dashboards/items/header_panel.h"

namespace kuv::Reports {

bool TMDODashHeaderPanel::GetInterface(const TGUID& iid, void** obj) {
  if (TdmPanel::GetInterface(iid, obj)) return true;
  for (int i = 0; i < ControlCount(); ++i)
    if (Controls(i)->GetInterface(iid, obj)) return true;
  // None does: the panel's own answer, which also clears what a child left.
  return TdmPanel::GetInterface(iid, obj);
}

}  // namespace kuv::Reports
