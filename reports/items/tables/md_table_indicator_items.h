#pragma once
// The indicator items of a table area: a cell drawn as a progress bar, a
// KPI value, a bullet graph or a KPI table instead of a plain value (the
// sparkline has its own file). Their "classname" is what makes a table area
// re-create them when a report is read; only the progress bar, the bullet
// graph and the sparkline are re-created there.
//
// The KPI table adds the attribute "kpiname", the name of its own KPI data
// item; reading hands it (empty when absent) to that item's SetKPIName.
#include <memory>
#include <string>

#include "reports/items/tables/md_table_layout_item.h"

namespace kuv::Reports {

class TMDTableLayoutProgressItem final : public TMDTableLayoutItem {
 public:
  using TMDTableLayoutItem::TMDTableLayoutItem;
  std::string ClassName() const override { return "TMDTableLayoutProgressItem"; }
  std::string ItemClassName() const override { return "progress"; }
};

class TMDTableLayoutKPIItem : public TMDTableLayoutItem {
 public:
  using TMDTableLayoutItem::TMDTableLayoutItem;
  std::string ClassName() const override { return "TMDTableLayoutKPIItem"; }
  std::string ItemClassName() const override { return "kpi"; }
};

class TMDTableLayoutBulletItem : public TMDTableLayoutKPIItem {
 public:
  using TMDTableLayoutKPIItem::TMDTableLayoutKPIItem;
  std::string ClassName() const override { return "TMDTableLayoutBulletItem"; }
  std::string ItemClassName() const override { return "bulletgraph"; }
};

class TMDTableLayoutKPITable : public TMDTableLayoutItem {
 public:
  explicit TMDTableLayoutKPITable(TMDDataItemList& owner);
  ~TMDTableLayoutKPITable() override;
  std::string ClassName() const override { return "TMDTableLayoutKPITable"; }
  std::string ItemClassName() const override { return "kpitable"; }

  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;
  TMDKPIDataItem& KPIItem() const { return *kpiItem_; }

 private:
  std::unique_ptr<TMDKPIDataItem> kpiItem_;
};

}  // namespace kuv::Reports
