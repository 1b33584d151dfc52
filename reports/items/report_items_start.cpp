#include "reports/items/report_items_start.h"

#include <memory>
#include <vector>

#include "reports/items/report_item_factories.h"

namespace kuv::Reports {

namespace {

// The factories this unit registered, to take out at its stop.
std::vector<const TMDPageItemFactory*>& Registered() {
  static std::vector<const TMDPageItemFactory*> registered;
  return registered;
}

void Register(std::unique_ptr<TMDPageItemFactory> factory) {
  Registered().push_back(factory.get());
  RegisterPageItemFactory(std::move(factory));
}

}  // namespace

void StartReportItems() {
  Register(std::make_unique<TMDFlowFactory>());
  Register(std::make_unique<TMDTextFlowFactory>());
}

void StopReportItems() {
  for (const TMDPageItemFactory* factory : Registered()) UnregisterPageItemFactory(*factory);
  Registered().clear();
}

}  // namespace kuv::Reports
