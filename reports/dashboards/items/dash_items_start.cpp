#include "reports/dashboards/items/dash_items_start.h"

#include <vector>

#include "reports/dashboards/items/dash_card_view.h"
#include "reports/dashboards/items/dash_document_view.h"
#include "reports/dashboards/items/dash_item_factory.h"
#include "reports/dashboards/items/dash_notebook.h"
#include "reports/dashboards/items/dash_reference.h"
#include "reports/dashboards/items/dash_table_view.h"

namespace kuv::Reports {

namespace {

std::vector<const TMDPageItemFactory*>& Registered() {
  static std::vector<const TMDPageItemFactory*> registered;
  return registered;
}

template <class T>
void Register(const TDashItemKind& kind) {
  auto factory = std::make_unique<TMDDashItemFactory<T>>(kind);
  Registered().push_back(factory.get());
  RegisterPageItemFactory(std::move(factory));
}

}  // namespace

void StartDashboardItems() {
  Register<TMDODashCardView>({"dash.card", "mda.dashboard", "Ficha", 0});
  Register<TMDODashNotebook>({"dash.notebook", "mda.dashboard", "Tabs", 3});
  Register<TMDODashTableView>({"dash.table", "mda.dashboard", "Lista", 1});
  Register<TMDODashDocumentView>({"dash.document", "mda.dashboard", "Document", 4});
  Register<TMDODashReference>({"dash.reference", "mda.dashboard", "Reference", 1});
}

void StopDashboardItems() {
  for (const TMDPageItemFactory* factory : Registered()) UnregisterPageItemFactory(*factory);
  Registered().clear();
}

}  // namespace kuv::Reports
