#pragma once
// TMDODashChartLegends: the legend lists of a matrix chart. Colors are the
// fields that colour the chart and are stored; Comparisons are the items of
// the comparison groups, which the matrix fills while it builds its
// aggregator columns and never stores.
//
//   legends
//     color     "item" children: the colour fields
#include <memory>

#include "dimmod/kuv_xml_dom.h"
#include "reports/model/md_data_item_list.h"

namespace kuv::Reports {

class TMDODashChartLegends {
 public:
  TMDODashChartLegends()
      : Colors(std::make_unique<TMDLayoutList>(true, false)), Comparisons(std::make_unique<TMDLayoutList>(false, false)) {}
  // Appends "legends" with its "color" child to parent.
  void SaveToXML(MDModel::TXmlElement parent) const;
  // The "color" child of element, when present; nothing for a nil element.
  void LoadFromXML(MDModel::TXmlElement element);

  std::unique_ptr<TMDLayoutList> Colors;
  std::unique_ptr<TMDLayoutList> Comparisons;
};

}  // namespace kuv::Reports
