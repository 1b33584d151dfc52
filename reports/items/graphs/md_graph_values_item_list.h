#pragma once
// The three item lists of a chart (series, categories, values): data items
// of one class, whatever class name a read item carries, whose changes
// reach the list so that the chart can show them.
#include <string>

#include "reports/model/md_data_item_list.h"

namespace kuv::Reports {

class TMDGraphValuesItem : public TMDDataItem {
 public:
  using TMDDataItem::TMDDataItem;
  std::string ClassName() const override { return "TMDGraphValuesItem"; }
  // Tells the owner list (ItemChanged).
  void Changed() override;
};

class TMDGraphValuesItemList : public TMDDataItemList {
 public:
  using TMDDataItemList::TMDDataItemList;
  std::string ClassName() const override { return "TMDGraphValuesItemList"; }

 protected:
  TMDCustomDataItem* CreateItem(const std::string& className) override;
};

// The item standing for all values items at once ("measures", ASCII case
// ignored): the chart's categories or series get one per values item.
bool IsMeasuresItem(TMDCustomDataItem& item);
// The index of the list's "measures" item; -1 when it has none.
int IndexOfMeasuresItem(const TMDDataItemList& list);

}  // namespace kuv::Reports
