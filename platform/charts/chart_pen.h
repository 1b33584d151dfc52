#pragma once
// TChartPen: how a line of the chart is stroked (axis lines, grids, ticks,
// frames, bar outlines, mark arrows). A hidden pen draws nothing.
#include "platform/graphics/color.h"

namespace kuv::Charts {

// How the ends of a thick line are finished.
enum class TPenEndStyle { esRound, esSquare, esFlat };

struct TChartPen {
  bool Visible = true;
  TColor Color = clBlack;
  int Width = 1;
  TPenEndStyle EndStyle = TPenEndStyle::esRound;
};

}  // namespace kuv::Charts
