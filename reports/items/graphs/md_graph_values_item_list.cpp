/*
 * Ties the chart's items to their lists: a changed item reports to its owner list, and a list
 * makes its items and can be searched for its "measures" item.
 */
#include "reports/items/graphs/md_graph_values_item_list.h"

#include "platform/text/ansi_case.h"

namespace kuv::Reports {

void TMDGraphValuesItem::Changed() {
  if (TMDDataItemList* list = Owner()) list->ItemChanged(*this);
}

TMDCustomDataItem* TMDGraphValuesItemList::CreateItem(const std::string&) { return new TMDGraphValuesItem(*this); }

bool IsMeasuresItem(TMDCustomDataItem& item) { return SameTextAscii(item.GetExpression(), "measures"); }

int IndexOfMeasuresItem(const TMDDataItemList& list) {
  for (int i = 0; i < list.Count(); ++i)
    if (IsMeasuresItem(*list.Item(i))) return i;
  return -1;
}

}  // namespace kuv::Reports
