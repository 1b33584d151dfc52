#pragma once
// Filling a column flow by hand, as the gallery, the benchmarks and the
// tests do: an item of a data type, its caption naming a "vendas" field.
#include <string>

#include "reports/model/md_column_flow_layout.h"

namespace kuv::Reports {

// An item of the flow's last group (a new unnamed one when there is none).
inline TMDColumnFlowLayoutItem& AddFlowItem(TMDColumnFlowLayout& flow, const std::string& caption, int32_t dataType,
                                            int32_t size = 0) {
  auto& item = static_cast<TMDColumnFlowLayoutItem&>(*flow.Items().AddNew());
  item.SetExpression("vendas." + caption);
  TExprInfo info;
  info.Computed = true;
  info.DataType = dataType;
  info.Size = size;
  item.SetExprInfo(info);
  item.SetCaption(caption);
  TMDGroupLayoutList& groups = flow.Groups();
  item.SetGroup(groups.Count() > 0 ? groups.Group(groups.Count() - 1) : groups.AddNew());
  flow.AdjustSize();
  return item;
}

}  // namespace kuv::Reports
