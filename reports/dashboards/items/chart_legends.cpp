/*
 * Passes the "color" element to and from the Colors list, leaving Comparisons out in both
 * directions.
 */
#include "reports/dashboards/items/chart_legends.h"

#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {

void TMDODashChartLegends::SaveToXML(MDModel::TXmlElement parent) const {
  Colors->SaveToXML(parent.AppendElement("legends").AppendElement("color"));
}

void TMDODashChartLegends::LoadFromXML(MDModel::TXmlElement element) {
  if (!element) return;
  // Without a "color" child the list keeps its present items.
  if (const MDModel::TXmlElement colors = FindChildElement(element, "color")) Colors->LoadFromXML(colors);
}

}  // namespace kuv::Reports
