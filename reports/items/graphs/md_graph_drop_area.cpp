#include "reports/items/graphs/md_graph_drop_area.h"

#include "reports/items/graphs/md_graph_layout.h"

namespace kuv::Reports {

// The owner, when it is a chart, gives the universe.
MDModel::TMDUniverse* TMDGraphDropArea::GetUniverse() {
  if (auto* chart = dynamic_cast<TMDGraphLayout*>(Owner())) return chart->Universe();
  return TMDDropArea::GetUniverse();
}

}  // namespace kuv::Reports
