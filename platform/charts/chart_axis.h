#pragma once
// TChartAxis: one of the chart's four axes: its line, grid and ticks, its
// labels (font, multi-line, alternating, angle, separation, the size their
// band takes) and its title.
#include <string>

#include "platform/charts/chart_pen.h"
#include "platform/graphics/canvas.h"

namespace kuv::Charts {

struct TChartAxisTitle {
  std::string Caption;
  TCanvasFont Font;
};

struct TChartAxis {
  bool Visible = true;
  TChartPen Axis;
  TChartPen Grid{true, clGray};
  TChartPen Ticks;
  TChartPen TicksInner{false};
  TCanvasFont LabelsFont;
  bool LabelsMultiLine = false;
  bool LabelsAlternate = false;
  // Degrees, counter-clockwise.
  int LabelsAngle = 0;
  // Percent of a label's size kept free between two labels.
  int LabelsSeparation = 10;
  // Pixels of the labels' band; 0 lets the painter size it to the labels.
  int LabelsSize = 0;
  TChartAxisTitle Title;
};

}  // namespace kuv::Charts
