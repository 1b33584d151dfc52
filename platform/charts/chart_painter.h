#pragma once
// The chart's painter, its one drawing code: the background, bevels and
// frame, the title over the plot, the legend on the side it is aligned to,
// the axes with their lines, grids, ticks, labels and titles, and the
// series: bars side by side, stacked or stacked to 100 %, horizontal bars,
// lines, and a pie (its first series, slices clockwise from 12 o'clock).
// 3D views are drawn flat; marks are not drawn.
//
// Every text is clipped to its place (a label to its category's slot and
// the labels' band), so nothing is drawn outside the chart.
#include "platform/charts/chart.h"
#include "platform/graphics/canvas.h"

namespace kuv::Charts {

// Where the parts of a chart stand in a rectangle; an absent part is empty.
struct TChartLayout {
  TRect Title;
  TRect Legend;
  TRect Plot;
};

// The layout PaintChart draws, measured with the canvas' fonts.
TChartLayout MeasureChart(const TChart& chart, TCanvas& canvas, const TRect& bounds);
void PaintChart(const TChart& chart, TCanvas& canvas, const TRect& bounds);
// The chart on a context (a metafile's, a raster's), through a canvas of its own.
void DrawChart(const TChart& chart, TDeviceContext& dc, const TRect& bounds);

}  // namespace kuv::Charts
