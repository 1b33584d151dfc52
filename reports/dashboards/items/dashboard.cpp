#include "reports/dashboards/items/dashboard.h"

#include "reports/dashboards/items/drill_items.h"

namespace kuv::Reports {

TMDODashboard::TMDODashboard() : drills_(std::make_unique<TMDODashPopupItems>()) {}

TMDODashboard::~TMDODashboard() { Destroying(); }

MDModel::TMDUniverse* TMDODashboard::GetUniverse() { return universe_ ? universe_ : TMDPageLayout::GetUniverse(); }

void TMDODashboard::DoItemEnter(TControl& item, TMDODashActionList& actions) {
  if (LiveMode && OnItemEnter) OnItemEnter(item, actions);
}

void TMDODashboard::ForwardMouseMove(TControl& item, int32_t x, int32_t y) {
  if (OnMouseMoveItem) OnMouseMoveItem(item, x, y);
}

}  // namespace kuv::Reports
