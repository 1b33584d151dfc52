#include "reports/dashboards/grid/cube_grid_pane.h"

#include <algorithm>

namespace kuv {

TPaneDropPlace ColumnDropPlace(const std::vector<std::unique_ptr<TCubeGridAxisArea>>& areas, int32_t x, int32_t y) {
  TPaneDropPlace place;
  for (const auto& area : areas) {
    TAreaHit hit;
    if (!area->ColumnAt(x, y, hit)) continue;
    const TRect& b = area->Columns(hit.Index).Bounds;
    const int32_t dx = x - b.Left;
    place.Area = area.get();
    if (area->IsMeasure(hit.Index)) {
      const int third = dx * 3 / std::max(b.Width(), 1);
      place.Position = hit.Index + (third >= 2 ? 1 : 0);
      place.Merge = third == 1;
    } else {
      place.Position = hit.Index + (dx * 2 >= b.Width() ? 1 : 0);
    }
    return place;
  }
  int holders = 0;
  for (const auto& area : areas)
    if (PointInRect(area->Bounds, x, y)) {
      place.Area = area.get();
      ++holders;
    }
  if (holders != 1) place.Area = nullptr;
  return place;
}

void TCubeGridPane::SizeColumns() {
  for (const auto& area : AreaList())
    for (int i = 0; i < area->Count(); ++i) area->Columns(i).UpdateSize();
}

}  // namespace kuv
