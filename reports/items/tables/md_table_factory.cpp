/*
 * Creates the table as a component owned by the page, then holds it through an interface pointer
 * before giving it its parent.
 */
#include "reports/items/tables/md_table_factory.h"

#include "platform/controls/win_control.h"
#include "reports/items/tables/md_table_layout.h"

namespace kuv::Reports {

IntfPtr<IMDPageItem> TMDTableFactory::CreateItem(TComponent& page) {
  auto* table = page.Own(std::make_unique<TMDTableLayout>());
  const IntfPtr<IMDPageItem> item(static_cast<IMDDataArea*>(table));
  table->SetParent(dynamic_cast<TWinControl*>(&page));
  return item;
}

}  // namespace kuv::Reports
