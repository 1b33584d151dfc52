#include "reports/dashboards/items/header_panel.h"

namespace kuv::Reports {

bool TMDODashHeaderPanel::GetInterface(const TGUID& iid, void** obj) {
  if (TdmPanel::GetInterface(iid, obj)) return true;
  for (int i = 0; i < ControlCount(); ++i)
    if (Controls(i)->GetInterface(iid, obj)) return true;
  return false;
}

}  // namespace kuv::Reports
