#pragma once
// TChartLegend: the box listing the series (or the points of a single
// series) beside the plot: where it stands, its font and background, its
// frame and shadow, and how its colour symbols look.
#include "platform/charts/chart_pen.h"
#include "platform/graphics/canvas.h"

namespace kuv::Charts {

enum class TLegendAlignment { laLeft, laRight, laTop, laBottom };

struct TChartShadow {
  TColor Color = clGray;
  int HorizSize = 3;
  int VertSize = 3;
  bool Smooth = true;
};

struct TChartLegend {
  bool Visible = true;
  TLegendAlignment Alignment = TLegendAlignment::laRight;
  TCanvasFont Font;
  TColor Color = clWhite;
  // Each entry's text in its series' colour, in place of the font's.
  bool FontSeriesColor = false;
  TChartPen Frame;
  TChartShadow Shadow;
  bool SymbolSquared = false;
  // Pixels between two entries.
  int VertSpacing = 0;
};

}  // namespace kuv::Charts
