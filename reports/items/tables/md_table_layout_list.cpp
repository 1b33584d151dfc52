/*
 * Creates the items of a table's lists, choosing the class by the name given; each new item is
 * built with this list as its owner and returned to the caller.
 */
#include "reports/items/tables/md_table_layout_list.h"

#include "reports/items/tables/md_table_indicator_items.h"
#include "reports/items/tables/md_table_sparkline_item.h"

namespace kuv::Reports {

TMDCustomDataItem* TMDTableLayoutList::CreateItem(const std::string& className) {
  if (className == "sparkline") return new TMDTableLayoutSparklineItem(*this);
  if (className == "bulletgraph") return new TMDTableLayoutBulletItem(*this);
  if (className == "progress") return new TMDTableLayoutProgressItem(*this);
  return new TMDTableLayoutItem(*this);
}

}  // namespace kuv::Reports
