#pragma once
// The layout element of a header pane: "orientation", "detaillevel" (-1 for
// all levels) and an "areas" child with an "area" per area that has
// columns. Reading takes "detaillevel" only: the areas are the owner's to fill.
#include <cstdint>
#include <memory>
#include <vector>

#include "dimmod/kuv_xml_dom.h"
#include "reports/dashboards/grid/axis_area.h"

namespace kuv {

void SaveHeaderPaneLayout(MDModel::TXmlElement element, uint8_t orientation, int32_t detailLevel,
                          const std::vector<std::unique_ptr<TCubeGridAxisArea>>& areas);
// The "areas" element of a pane: an "area" per area that holds columns.
void SavePaneAreas(MDModel::TXmlElement element, const std::vector<std::unique_ptr<TCubeGridAxisArea>>& areas);
// Each child of the single "areas" child loads into the area its "type"
// names; a type that is no integer or no area index raises.
void LoadPaneAreas(MDModel::TXmlElement element, const std::vector<std::unique_ptr<TCubeGridAxisArea>>& areas);
// Missing or not a number gives -1.
int32_t ReadDetailLevel(MDModel::TXmlElement element);

}  // namespace kuv
