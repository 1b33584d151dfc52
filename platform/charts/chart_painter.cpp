/*
 * Measures a chart and paints it from that measurement. MeasureFrame gathers the data and lets the
 * title, legend and axes cut their room out of one shrinking rectangle, and the remainder is the
 * plot. MeasureChart returns that layout, and PaintChart works from the same routine, so both
 * agree on where things stand. The pen, font and brush on the canvas are shared state: each step
 * sets what it needs before it draws.
 */
#include "platform/charts/chart_painter.h"

#include <algorithm>
#include <cmath>

#include "platform/charts/chart_painting.h"

namespace kuv::Charts {

namespace {

// Each bevel present adds one width: both at BevelWidth 2 take 4 pixels, one takes 2.
int BevelsWidth(const TChart& chart) {
  return ((chart.BevelOuter != TBevelCut::bvNone) + (chart.BevelInner != TBevelCut::bvNone)) * chart.BevelWidth;
}

// The order decides who gets room first: the title spans the full width, the legend takes from
// what is left, then the axes. A pie places no axes, so its Scale keeps the defaults.
TChartFrame MeasureFrame(const TChart& chart, TCanvas& canvas, const TRect& bounds) {
  TChartFrame frame;
  frame.Bounds = bounds;
  frame.Data = GatherChartData(chart);
  TRect inner = InsetChartRect(bounds, BevelsWidth(chart) + kChartMargin);
  if (chart.Title.Visible && !chart.Title.Text.empty()) {
    // Capped at the room left, so a chart too low for its title gets a shorter band, not one
    // reaching past the margin.
    const int height = std::min(ChartLineHeight(canvas, chart.Title.Font), inner.Height());
    frame.Layout.Title = {inner.Left, inner.Top, inner.Right, inner.Top + height};
    inner.Top = std::min(inner.Bottom, inner.Top + height + kChartGap);
  }
  PlaceChartLegend(chart, canvas, frame, inner);
  if (!frame.Data.Pie) PlaceChartAxes(chart, canvas, frame, inner);
  frame.Layout.Plot = inner;
  return frame;
}

// One bevel: light top and left edges for a raised one, dark for a lowered one.
void PaintBevel(TCanvas& canvas, TBevelCut cut, const TRect& rect, int width) {
  if (cut == TBevelCut::bvNone || width <= 0) return;
  const TColor light = cut == TBevelCut::bvRaised ? clWhite : clGray;
  const TColor dark = cut == TBevelCut::bvRaised ? clGray : clWhite;
  canvas.Brush = {light, TBrushStyle::bsSolid};
  canvas.FillRect({rect.Left, rect.Top, rect.Right, rect.Top + width});
  canvas.FillRect({rect.Left, rect.Top, rect.Left + width, rect.Bottom});
  canvas.Brush = {dark, TBrushStyle::bsSolid};
  // Drawn second, the bottom and right edges take the two corners they share with the light ones.
  canvas.FillRect({rect.Left, rect.Bottom - width, rect.Right, rect.Bottom});
  canvas.FillRect({rect.Right - width, rect.Top, rect.Right, rect.Bottom});
}

void PaintBackground(const TChart& chart, TCanvas& canvas, const TRect& bounds) {
  if (chart.Color() != clNone) {
    canvas.Brush = {chart.Color(), TBrushStyle::bsSolid};
    canvas.FillRect(bounds);
  }
  PaintBevel(canvas, chart.BevelOuter, bounds, chart.BevelWidth);
  // The inner bevel moves in only when an outer one stands there, matching the room BevelsWidth
  // counts.
  if (chart.BevelOuter != TBevelCut::bvNone) {
    PaintBevel(canvas, chart.BevelInner, InsetChartRect(bounds, chart.BevelWidth), chart.BevelWidth);
  } else {
    PaintBevel(canvas, chart.BevelInner, bounds, chart.BevelWidth);
  }
  if (chart.Frame.Visible) {
    SelectChartPen(canvas, chart.Frame, chart.Frame.Color);
    // A clear brush makes Rectangle stroke the outline without filling over the background and
    // bevels.
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Rectangle(bounds);
  }
}

void PaintWalls(const TChart& chart, TCanvas& canvas, const TChartFrame& frame) {
  if (frame.Data.Pie || !chart.View3DWalls || !chart.BackWall.Visible) return;
  canvas.Brush = {chart.BackWall.Color, TBrushStyle::bsSolid};
  if (!chart.BackWall.Pen.Visible) return canvas.FillRect(frame.Layout.Plot);
  SelectChartPen(canvas, chart.BackWall.Pen, chart.BackWall.Pen.Color);
  canvas.Rectangle(frame.Layout.Plot);
}

void PaintTitle(const TChart& chart, TCanvas& canvas, const TChartFrame& frame) {
  const TRect& rect = frame.Layout.Title;
  // MeasureFrame leaves this rectangle empty for a hidden or blank title, so its height is the
  // only test needed.
  if (rect.Height() <= 0) return;
  const int width = ChartTextWidth(canvas, chart.Title.Font, chart.Title.Text);
  // A title of 36 pixels in a band 8..325 starts at 8 + 281 / 2 = 148. One wider than the band
  // starts left of it and is clipped at both ends.
  const TPoint at{rect.Left + (rect.Width() - width) / 2, rect.Top};
  DrawChartText(canvas, chart.Title.Font, chart.Title.Font.Color, 0, at, rect, chart.Title.Text);
}

}  // namespace

TRect InsetChartRect(const TRect& rect, int by) {
  TRect inner{rect.Left + by, rect.Top + by, rect.Right - by, rect.Bottom - by};
  // An inset larger than half the size collapses to zero width: 0..10 shrunk by 8 gives 8..2,
  // which becomes 8..8.
  inner.Right = std::max(inner.Right, inner.Left);
  inner.Bottom = std::max(inner.Bottom, inner.Top);
  return inner;
}

int ChartLineHeight(TCanvas& canvas, const TCanvasFont& font) {
  canvas.Font = font;
  return canvas.TextHeight("Ag");
}

int ChartTextWidth(TCanvas& canvas, const TCanvasFont& font, const std::string& text) {
  canvas.Font = font;
  return canvas.TextWidth(text);
}

void DrawChartText(TCanvas& canvas, const TCanvasFont& font, TColor color, int degrees, TPoint at, const TRect& clip,
                   const std::string& text) {
  if (clip.Width() <= 0 || clip.Height() <= 0 || text.empty()) return;
  canvas.Font = font;
  canvas.Font.Color = color;
  // Escapement counts tenths of a degree: 90 becomes 900.
  canvas.Font.Escapement = degrees * 10;
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.Selected().ExtTextOut(at.X, at.Y, &clip, text, nullptr);
}

void SelectChartPen(TCanvas& canvas, const TChartPen& pen, TColor color) {
  // Starts from a default pen so that no setting of the previous one lingers.
  canvas.Pen = {};
  canvas.Pen.Color = color;
  canvas.Pen.Width = std::max(1, pen.Width);
  canvas.Pen.Style = pen.Visible ? TPenStyle::psSolid : TPenStyle::psClear;
  canvas.Pen.Geometric = pen.Width > 1;
  canvas.Pen.Cap = pen.EndStyle == TPenEndStyle::esFlat     ? TPenCap::pcFlat
                   : pen.EndStyle == TPenEndStyle::esSquare ? TPenCap::pcSquare
                                                            : TPenCap::pcRound;
}

// Needs Max above Min, or the division fails. Values are not clamped, so one outside the scale
// lands outside the plot. With a plot 31..264 high and a scale of 0..30, 20 gives 264 - 155.33,
// rounded to 109.
int ValuePixel(const TChartFrame& frame, double value) {
  const TRect& plot = frame.Layout.Plot;
  const TChartScale& scale = frame.Scale;
  const double part = (value - scale.Min) / (scale.Max - scale.Min);
  return frame.Data.Vertical ? static_cast<int>(std::lround(plot.Bottom - part * plot.Height()))
                             : static_cast<int>(std::lround(plot.Left + part * plot.Width()));
}

TChartSpan CategorySlot(const TChartFrame& frame, int k) {
  const TRect& plot = frame.Layout.Plot;
  // At least one slot, so a chart without categories does not divide by zero.
  const double count = std::max<double>(1, static_cast<double>(frame.Data.Categories.size()));
  if (frame.Data.Vertical) {
    const double length = plot.Width() / count;
    return {plot.Left + k * length, plot.Left + (k + 1) * length};
  }
  const double length = plot.Height() / count;
  // Counted up from the bottom: with two categories in 8..108, the first gets 58..108. Edges stay
  // unrounded, so neighbours meet exactly.
  return {plot.Bottom - (k + 1) * length, plot.Bottom - k * length};
}

TChartLayout MeasureChart(const TChart& chart, TCanvas& canvas, const TRect& bounds) {
  return MeasureFrame(chart, canvas, bounds).Layout;
}

void PaintChart(const TChart& chart, TCanvas& canvas, const TRect& bounds) {
  const TChartFrame frame = MeasureFrame(chart, canvas, bounds);
  TDeviceContext& dc = canvas.Selected();
  // Paired with RestoreDC below, which lifts the clipping again; an early return between them
  // would leave the caller's context clipped.
  dc.SaveDC();
  dc.IntersectClipRect(bounds);
  // Later steps cover earlier ones: grids lie behind the series, axis lines over them, and the
  // title and legend come last.
  PaintBackground(chart, canvas, bounds);
  PaintWalls(chart, canvas, frame);
  PaintChartGrids(chart, canvas, frame);
  PaintChartSeries(canvas, frame);
  PaintChartAxes(chart, canvas, frame);
  PaintTitle(chart, canvas, frame);
  PaintChartLegend(chart, canvas, frame);
  dc.RestoreDC();
}

void DrawChart(const TChart& chart, TDeviceContext& dc, const TRect& bounds) {
  TCanvas canvas(&dc);
  PaintChart(chart, canvas, bounds);
}

}  // namespace kuv::Charts
