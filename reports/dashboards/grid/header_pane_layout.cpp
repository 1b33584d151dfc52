/*
 * Writes a header pane's attributes and areas to XML and reads them back in separate steps. Empty
 * areas are left out on saving, so a child's position says nothing and loading goes by its "type"
 * index. Loading creates no areas and does not touch one that no child names, so the caller must
 * pass the full list.
 */
#include "reports/dashboards/grid/header_pane_layout.h"

#include "platform/core/exception.h"
#include "platform/values/number_format.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv {

void SaveHeaderPaneLayout(MDModel::TXmlElement element, uint8_t orientation, int32_t detailLevel,
                          const std::vector<std::unique_ptr<TCubeGridAxisArea>>& areas) {
  element.SetAttribute("orientation", IntToStr(orientation));
  element.SetAttribute("detaillevel", IntToStr(detailLevel));
  SavePaneAreas(element, areas);
}

void SavePaneAreas(MDModel::TXmlElement element, const std::vector<std::unique_ptr<TCubeGridAxisArea>>& areas) {
  if (!element) return;
  const MDModel::TXmlElement list = element.AppendElement("areas");
  for (const auto& area : areas)
    if (area->Count() > 0) area->SaveToXML(list.AppendElement("area"));
}

void LoadPaneAreas(MDModel::TXmlElement element, const std::vector<std::unique_ptr<TCubeGridAxisArea>>& areas) {
  if (!element) return;
  const MDModel::TXmlElement list = Reports::FindChildElement(element, "areas");
  if (!list) return;
  for (MDModel::TXmlElement child = list.FirstChildElement(); child; child = child.NextSiblingElement()) {
    const int32_t type = child.StrictIntAttribute("type");
    // Children load as they come, so those before a bad index have already been read into their
    // areas when this throws.
    if (type < 0 || type >= static_cast<int32_t>(areas.size()))
      throw Exception("List index out of bounds (" + IntToStr(type) + ")");
    areas[size_t(type)]->LoadFromXML(child);
  }
}

int32_t ReadDetailLevel(MDModel::TXmlElement element) {
  return StrToIntDef(element.Attribute("detaillevel"), -1);
}

}  // namespace kuv
