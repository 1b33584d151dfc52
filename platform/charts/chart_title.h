#pragma once
// TChartTitle: the text over the plot.
#include <string>

#include "platform/graphics/canvas.h"

namespace kuv::Charts {

struct TChartTitle {
  bool Visible = true;
  std::string Text;
  TCanvasFont Font;
};

}  // namespace kuv::Charts
