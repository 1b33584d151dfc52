#pragma once
// The item lists of a table's areas. TMDTableLayoutList makes table items,
// choosing the class by "classname": "sparkline", "bulletgraph" and
// "progress" have their own; every other name (KPI items and KPI tables
// too) gives a plain table item. TMDTableLayoutListEx is one area of a
// table: its code (2 cols, 3 rows, 4 data, 5 datacols) and the regions
// that the table's layout gives it in the grid.
#include <cstdint>
#include <string>

#include "reports/items/tables/md_table_grid.h"
#include "reports/items/tables/md_table_layout_item.h"
#include "reports/model/md_data_item_list.h"

namespace kuv::Reports {

class TMDTableLayoutList : public TMDLayoutList {
 public:
  using TMDLayoutList::TMDLayoutList;
  std::string ClassName() const override { return "TMDTableLayoutList"; }
  TMDTableLayoutItem* GetTableItem(int index) const { return static_cast<TMDTableLayoutItem*>(Item(index)); }

 protected:
  TMDCustomDataItem* CreateItem(const std::string& className) override;
};

class TMDTableLayoutListEx : public TMDTableLayoutList {
 public:
  explicit TMDTableLayoutListEx(int32_t code) : code_(code) {}
  std::string ClassName() const override { return "TMDTableLayoutListEx"; }
  int32_t Code() const { return code_; }
  TGridRect& Region(TMDTableRegion region) { return regions_[region]; }
  const TGridRect& Region(TMDTableRegion region) const { return regions_[region]; }
  void ClearRegions() { regions_[0] = regions_[1] = regions_[2] = regions_[3] = regions_[4] = regions_[5] = {}; }

 private:
  int32_t code_;
  TGridRect regions_[kTableRegionCount] = {};
};

}  // namespace kuv::Reports
