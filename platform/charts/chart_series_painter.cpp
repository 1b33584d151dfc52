// The series: bars fill 70 % of their category's slot, side by side or
// stacked; lines join their points at the slots' centres; a pie fills the
// plot's largest centred circle, slices clockwise from 12 o'clock.
#include <algorithm>
#include <cmath>

#include "platform/charts/chart_painting.h"

namespace kuv::Charts {

namespace {

// The share of a category's slot its bars take, in percent.
constexpr int kBarGroupPercent = 70;
constexpr int kPieMargin = 4;

int Round(double value) { return static_cast<int>(std::lround(value)); }

// The bar's rectangle: across the category axis from low to high, along the
// value axis between the pixels of two values.
TRect BarRect(const TChartFrame& frame, TChartSpan across, double from, double to) {
  const int a = ValuePixel(frame, from), b = ValuePixel(frame, to);
  if (frame.Data.Vertical) return {Round(across.Low), std::min(a, b), Round(across.High), std::max(a, b)};
  return {std::min(a, b), Round(across.Low), std::max(a, b), Round(across.High)};
}

void PaintBars(TCanvas& canvas, const TChartFrame& frame, size_t s, int place) {
  const TChartData& data = frame.Data;
  const TPlottedSeries& plotted = data.Series[s];
  const auto& bars = static_cast<const TBarSeries&>(*plotted.Series);
  const bool side = data.MultiBar == TMultiBar::mbSide;
  const int count = side ? data.BarSeriesCount() : 1;
  for (int k = 0; k < static_cast<int>(data.Categories.size()); ++k) {
    const double value = data.Shown(plotted, k);
    if (!IsChartValue(value)) continue;
    const TChartSpan slot = CategorySlot(frame, k);
    const double group = (slot.High - slot.Low) * kBarGroupPercent / 100;
    const double width = group / count;
    const double start = slot.Low + (slot.High - slot.Low - group) / 2 + (side ? place : 0) * width;
    const double base = data.BarBase(s, k);
    const TRect rect = BarRect(frame, {start, start + width}, base, base + value);
    canvas.Brush = {plotted.Colors[static_cast<size_t>(k)], TBrushStyle::bsSolid};
    if (bars.BarPen.Visible) {
      SelectChartPen(canvas, bars.BarPen, bars.BarPen.Color);
      canvas.Rectangle(rect);
    } else {
      canvas.FillRect(rect);
    }
  }
}

void PaintLineSeries(TCanvas& canvas, const TChartFrame& frame, const TPlottedSeries& plotted) {
  const auto& line = static_cast<const TLineSeries&>(*plotted.Series);
  if (!line.LinePen.Visible) return;
  std::vector<TPoint> points;
  for (int k = 0; k < static_cast<int>(frame.Data.Categories.size()); ++k) {
    const double value = plotted.Values[static_cast<size_t>(k)];
    if (!IsChartValue(value)) continue;
    const TChartSpan slot = CategorySlot(frame, k);
    const int across = Round((slot.Low + slot.High) / 2), along = ValuePixel(frame, value);
    points.push_back(frame.Data.Vertical ? TPoint{across, along} : TPoint{along, across});
  }
  if (points.empty()) return;
  const TColor color = line.LinePen.Color == clDefault ? plotted.Color : line.LinePen.Color;
  if (points.size() == 1) {  // one point: a dot the pen's width
    const int half = std::max(1, line.LinePen.Width);
    canvas.Brush = {color, TBrushStyle::bsSolid};
    canvas.FillRect({points[0].X - half, points[0].Y - half, points[0].X + half, points[0].Y + half});
    return;
  }
  SelectChartPen(canvas, line.LinePen, color);
  canvas.Pen.Join = TPenJoin::pjRound;
  canvas.Polyline(points);
}

void PaintPie(TCanvas& canvas, const TChartFrame& frame) {
  const TPlottedSeries& pie = frame.Data.Series.front();
  double total = 0;
  for (double value : pie.Values)
    if (IsChartValue(value)) total += std::fabs(value);
  const TRect& plot = frame.Layout.Plot;
  const double radius = std::min(plot.Width(), plot.Height()) / 2.0 - kPieMargin;
  if (total <= 0 || radius <= 0) return;
  const double cx = (plot.Left + plot.Right) / 2.0, cy = (plot.Top + plot.Bottom) / 2.0;
  double angle = 90;  // degrees from 3 o'clock, counter-clockwise
  for (size_t k = 0; k < pie.Values.size(); ++k) {
    if (!IsChartValue(pie.Values[k]) || pie.Values[k] == 0) continue;
    const double sweep = -std::fabs(pie.Values[k]) / total * 360;
    TPath slice;
    slice.MoveTo(cx, cy).Arc(cx, cy, radius, angle, sweep).Close();
    canvas.Brush = {pie.Colors[k], TBrushStyle::bsSolid};
    canvas.Selected().DrawPath(slice, true, false);
    angle += sweep;
  }
}

}  // namespace

void PaintChartSeries(TCanvas& canvas, const TChartFrame& frame) {
  const TChartData& data = frame.Data;
  if (data.Series.empty() || data.Categories.empty()) return;
  if (data.Pie) return PaintPie(canvas, frame);
  TDeviceContext& dc = canvas.Selected();
  dc.SaveDC();
  dc.IntersectClipRect(frame.Layout.Plot);
  int place = 0;
  for (size_t s = 0; s < data.Series.size(); ++s) {
    if (dynamic_cast<const TBarSeries*>(data.Series[s].Series)) PaintBars(canvas, frame, s, place++);
  }
  for (const TPlottedSeries& plotted : data.Series) {
    if (dynamic_cast<const TLineSeries*>(plotted.Series)) PaintLineSeries(canvas, frame, plotted);
  }
  dc.RestoreDC();
}

}  // namespace kuv::Charts
