/*
 * Binds a data item to a KPI by name and derives its expressions from the KPI and the KPI's group.
 */
#include "reports/model/md_kpi_data_item.h"

#include "dimmod/md_kpi.h"
#include "dimmod/md_universe.h"
#include "platform/core/exception.h"
#include "reports/model/md_data_item_list.h"

namespace kuv::Reports {

void TMDKPIDataItem::SetKPIName(const std::string& name) {
  // Expressions edited since the last binding stay as they are when the same name is set again.
  if (name == kpiName_) return;
  if (!owner_ || !owner_->Universe) throw Exception("Universe is not defined.");
  kpiName_ = name;
  MDModel::TMDUniverse& universe = *owner_->Universe;
  const MDModel::TMDKPI& kpi = universe.KPIs->KPIByName(name);
  const MDModel::TMDKPIGroup& group = universe.KPIGroups->GroupByName(kpi.GroupName);
  // The name "Sales" gives "Sales.value" and "Sales.target".
  ValueExpression = name + ".value";
  TargetExpression = name + ".target";
  TimeDimension = group.TimeDimension;
  // The empty string clears a count left by an earlier average or ratio.
  PeriodsExpression = kpi.IsAverageOrRatio() ? group.TargetPeriodsExpression(kpi.Name) : std::string();
}

bool TMDKPIDataItem::IsDefined() const {
  return !kpiName_.empty() || (!TargetExpression.empty() && !ValueExpression.empty());
}

}  // namespace kuv::Reports
