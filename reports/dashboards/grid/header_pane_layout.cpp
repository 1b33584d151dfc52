#include "reports/dashboards/grid/header_pane_layout.h"

#include "platform/values/number_format.h"

namespace kuv {

void SaveHeaderPaneLayout(MDModel::TXmlElement element, uint8_t orientation, int32_t detailLevel,
                          const std::vector<std::unique_ptr<TCubeGridAxisArea>>& areas) {
  element.SetAttribute("orientation", IntToStr(orientation));
  element.SetAttribute("detaillevel", IntToStr(detailLevel));
  const MDModel::TXmlElement list = element.AppendElement("areas");
  for (const auto& area : areas)
    if (area->Count() > 0) area->SaveToXML(list.AppendElement("area"));
}

int32_t ReadDetailLevel(MDModel::TXmlElement element) {
  return StrToIntDef(element.Attribute("detaillevel"), -1);
}

}  // namespace kuv
