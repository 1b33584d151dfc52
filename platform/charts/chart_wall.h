#pragma once
// TChartWall: a wall behind or beside the plot (back, left, bottom): its
// fill and its outline.
#include "platform/charts/chart_pen.h"

namespace kuv::Charts {

struct TChartWall {
  bool Visible = true;
  TColor Color = clWhite;
  TChartPen Pen;
};

}  // namespace kuv::Charts
