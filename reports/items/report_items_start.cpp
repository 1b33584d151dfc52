/*
 * Registers the report's themes and page-item factories and takes them out again. Each factory is
 * also remembered by address, so that the stop removes just these and leaves the document model's
 * in place. The list is emptied at the stop, which lets a later start fill it afresh.
 */
#include "reports/items/report_items_start.h"

#include <memory>
#include <vector>

#include "platform/charts/chart_theme.h"
#include "reports/items/graphs/md_graph_factory.h"
#include "reports/items/graphs/report_chart_themes.h"
#include "reports/items/report_item_factories.h"
#include "reports/items/tables/md_table_factory.h"

namespace kuv::Reports {

namespace {

// The factories this unit registered, to take out at its stop.
std::vector<const TMDPageItemFactory*>& Registered() {
  static std::vector<const TMDPageItemFactory*> registered;
  return registered;
}

void Register(std::unique_ptr<TMDPageItemFactory> factory) {
  // The address must be taken before the move, which leaves the pointer empty.
  Registered().push_back(factory.get());
  RegisterPageItemFactory(std::move(factory));
}

}  // namespace

void StartReportItems() {
  RegisterReportChartThemes();
  Register(std::make_unique<TMDTableFactory>());
  Register(std::make_unique<TMDFlowFactory>());
  Register(std::make_unique<TMDGraphFactory>());
  Register(std::make_unique<TMDTextFlowFactory>());
}

void StopReportItems() {
  for (const TMDPageItemFactory* factory : Registered()) UnregisterPageItemFactory(*factory);
  // The remembered addresses must not outlive the registration, or a second stop would use them
  // again.
  Registered().clear();
  Charts::FreeChartThemes();
}

}  // namespace kuv::Reports
