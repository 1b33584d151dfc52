

/*
 * Registers one factory per dashboard item kind and takes the same factories out again at the end.
 * The registry owns the factories, while a local list keeps plain pointers to them in the order of
 * registration. Stopping walks that list, so it removes what starting added here and leaves other
 * page-item factories alone.
 */
#include "reports/dashboards/items/dash_card_view.h"
#include "reports/dashboards/items/dash_document_view.h"
#include "reports/dashboards/items/dash_item_factory.h"
#include "reports/dashboards/items/dash_items_start.h"
#include "reports/dashboards/items/dash_kpi_table_view.h"
#include "reports/dashboards/items/dash_map_view.h"
#include "reports/dashboards/items/dash_matrix_card_view.h"
#include "reports/dashboards/items/dash_matrix_chart_view.h"
#include "reports/dashboards/items/dash_matrix_list_view.h"
#include "reports/dashboards/items/dash_notebook.h"
#include "reports/dashboards/items/dash_reference.h"
#include "reports/dashboards/items/dash_table_view.h"
#include <vector>

namespace kuv::Reports {

namespace {

// A static inside a function is made on first use, so the list exists whenever a caller needs it,
// whatever the order of static initialisation.
std::vector<const TMDPageItemFactory*>& Registered() {
  static std::vector<const TMDPageItemFactory*> registered;
  return registered;
}

template <class T>
void Register(const TDashItemKind& kind) {
  auto factory = std::make_unique<TMDDashItemFactory<T>>(kind);
  // The pointer is taken before the move, since factory is null once the registry has it.
  Registered().push_back(factory.get());
  RegisterPageItemFactory(std::move(factory));
}

}  // namespace

void StartDashboardItems() {
  Register<TMDODashCardView>({"dash.card", "mda.dashboard", "Ficha", 0});
  Register<TMDODashNotebook>({"dash.notebook", "mda.dashboard", "Tabs", 3});
  Register<TMDODashTableView>({"dash.table", "mda.dashboard", "Lista", 1});
  Register<TMDODashMatrixView>({"dash.matrix", "mda.dashboard", "Matrix", 1});
  Register<TMDODashKPITableView>({"dash.kpitable", "mda.kpitable", "Table", 1});
  Register<TMDODashMatrixChartView>({"dash.matrixchart", "mda.matrixchart", "Matrix Chart", 1});
  Register<TMDODashMatrixListView>({"dash.matrixlist", "mda.matrixlist", "Matrix List", 1});
  Register<TMDODashMapView>({"dash.googlemaps", "mda.googlemaps", "Map", 7});
  Register<TMDODashDocumentView>({"dash.document", "mda.dashboard", "Document", 4});
  Register<TMDODashReference>({"dash.reference", "mda.dashboard", "Reference", 1});
  Register<TMDODashMatrixCardView>({"dash.matrixtitle", "mda.dashboard", "Card", 0});
}

void StopDashboardItems() {
  for (const TMDPageItemFactory* factory : Registered()) UnregisterPageItemFactory(*factory);
  // The registry has let these factories go, so their pointers are dropped and a later start
  // begins with an empty list.
  Registered().clear();
}

}  // namespace kuv::Reports
