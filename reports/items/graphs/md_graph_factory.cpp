/*
 * Makes a chart that the page owns, taking a counted reference before setting the parent, because
 * ParentChanged takes and drops references and a count of zero deletes the chart.
 */
#include "reports/items/graphs/md_graph_factory.h"

#include "platform/text/cp1252.h"
#include "reports/items/graphs/md_graph_layout.h"

namespace kuv::Reports {

std::string TMDGraphFactory::GetCaption() const { return std::string("Gráfico"_w); }

IntfPtr<IMDPageItem> TMDGraphFactory::CreateItem(TComponent& page) {
  auto* graph = page.Own(std::make_unique<TMDGraphLayout>());
  const IntfPtr<IMDPageItem> item(static_cast<IMDDataArea*>(graph));
  if (auto* control = dynamic_cast<TWinControl*>(&page)) graph->SetParent(control);
  return item;
}

}  // namespace kuv::Reports
