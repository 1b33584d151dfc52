#pragma once
// The KPI a data item stands for: its name, and the value and target
// expressions and time dimension that binding the name fills in from the
// universe of the item's list.
#include <string>

namespace kuv::Reports {

class TMDDataItemList;

class TMDKPIDataItem {
 public:
  explicit TMDKPIDataItem(const TMDDataItemList* owner) : owner_(owner) {}

  // Nothing for the current name (exact). Without a universe on the list
  // raises "Universe is not defined."; else takes the name, looks the KPI
  // and its group up (their "not found" errors) and sets ValueExpression
  // name + ".value", TargetExpression name + ".target" and the group's
  // time dimension, and the periods' count of an average or a ratio.
  void SetKPIName(const std::string& name);
  const std::string& KPIName() const { return kpiName_; }
  // A KPI name, or both expressions.
  bool IsDefined() const;
  void OwnerGone() { owner_ = nullptr; }

  std::string TargetExpression;
  std::string ValueExpression;
  std::string TimeDimension;
  // For a KPI whose value is an average or a ratio, the number of periods
  // with a target: its target is compared as the summed target divided by
  // it. Empty for a KPI whose periods add up.
  std::string PeriodsExpression;
  // The result columns of the target and the value, set by the item that
  // builds the query.
  std::string TargetColumn;
  std::string ValueColumn;
  std::string PeriodsColumn;

 private:
  const TMDDataItemList* owner_;
  std::string kpiName_;
};

}  // namespace kuv::Reports
