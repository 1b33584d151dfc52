/*
 * Both items are made through CreateOwnedPageItem, which differs only in the item class, so owning
 * and placing work alike for both.
 */
#include "reports/items/report_item_factories.h"

#include "reports/items/md_flow_layout.h"
#include "reports/items/textflow/md_text_flow_layout.h"

namespace kuv::Reports {

IntfPtr<IMDPageItem> TMDFlowFactory::CreateItem(TComponent& page) { return CreateOwnedPageItem<TMDFlowLayout>(page); }

IntfPtr<IMDPageItem> TMDTextFlowFactory::CreateItem(TComponent& page) {
  return CreateOwnedPageItem<TMDTextFlowLayout>(page);
}

}  // namespace kuv::Reports
