#pragma once
// The painter's own parts (chart_painter.cpp): the geometry one painting
// works from, and the routines that draw the legend, the axes and the
// series from it.
#include <string>
#include <vector>

#include "platform/charts/chart_data.h"
#include "platform/charts/chart_painter.h"
#include "platform/charts/chart_scale.h"

namespace kuv::Charts {

// Pixels: around the chart's content, between its parts, between an axis
// and its labels.
constexpr int kChartMargin = 8;
constexpr int kChartGap = 4;

struct TLegendEntry {
  std::string Text;
  TColor Color = clBlack;  // clNone: a notice, without a symbol
};

struct TLegendPlacement {
  std::vector<TLegendEntry> Entries;
  // One per entry shown: symbol and text. When not all fit, the last one
  // shown is a notice of how many were left out.
  std::vector<TRect> Items;
  int SymbolWidth = 0;
  int SymbolHeight = 0;
};

struct TChartFrame {
  TRect Bounds;  // the whole chart
  TChartData Data;
  TChartLayout Layout;
  TLegendPlacement Legend;
  TChartScale Scale;
  // The labels' bands beside the plot (their depth away from the axis), and
  // where the axis titles start.
  int LeftBand = 0;
  int BottomBand = 0;
  int LeftTitleLeft = 0;
  int BottomTitleTop = 0;
};

// The rectangle shrunk by by on each side (grown when by < 0), never inside out.
TRect InsetChartRect(const TRect& rect, int by);
// A font's line height on the canvas.
int ChartLineHeight(TCanvas& canvas, const TCanvasFont& font);
int ChartTextWidth(TCanvas& canvas, const TCanvasFont& font, const std::string& text);
// Text in the font, unturned or turned by degrees, clipped to clip.
void DrawChartText(TCanvas& canvas, const TCanvasFont& font, TColor color, int degrees, TPoint at, const TRect& clip,
                   const std::string& text);
// The canvas' pen as a chart pen strokes.
void SelectChartPen(TCanvas& canvas, const TChartPen& pen, TColor color);

// Places the legend in inner and takes its room from it.
void PlaceChartLegend(const TChart& chart, TCanvas& canvas, TChartFrame& frame, TRect& inner);
void PaintChartLegend(const TChart& chart, TCanvas& canvas, const TChartFrame& frame);

// Places the axes' titles and labels in inner, takes their room, and sets
// the value scale; what is left is the plot.
void PlaceChartAxes(const TChart& chart, TCanvas& canvas, TChartFrame& frame, TRect& inner);
void PaintChartGrids(const TChart& chart, TCanvas& canvas, const TChartFrame& frame);
void PaintChartAxes(const TChart& chart, TCanvas& canvas, const TChartFrame& frame);

void PaintChartSeries(TCanvas& canvas, const TChartFrame& frame);

// A stretch of pixels along an axis, Low < High.
struct TChartSpan {
  double Low = 0;
  double High = 0;
};

// Along the value axis: the pixel of a value. Along the category axis:
// category k's slot (the first category at the left, or at the bottom).
int ValuePixel(const TChartFrame& frame, double value);
TChartSpan CategorySlot(const TChartFrame& frame, int k);

}  // namespace kuv::Charts
