/*
 * Lays out and paints the small charts of a grid cell: a sparkline with a trend arrow, and a
 * bullet with a status dot. GraphArea splits the cell's band into a chart and an indicator square,
 * which the drawing functions take as plain rectangles. The arrow gets its angle and colour from a
 * slope fitted by LeastSquares, while the bullet places its marks through a TBulletScale. Nothing
 * is kept between calls, and later shapes paint over earlier ones, so the order of drawing
 * matters.
 */
#include "reports/dashboards/grid/graph_drawing.h"

#include <algorithm>
#include <cmath>

#include "client/ui/draw_helpers.h"
#include "platform/core/exception.h"
#include "reports/dashboards/grid/chart_palette.h"
#include "reports/dashboards/grid/gp_rect.h"

namespace kuv {

namespace {

constexpr TColor kTrendRising = RGB(52, 203, 139);
constexpr TColor kTrendFlat = RGB(168, 167, 167);
constexpr TColor kTrendFalling = RGB(193, 68, 62);
constexpr double kPi = 3.14159265358979323846;

void FillSolid(TDeviceContext& dc, const TPath& path, TColor colour, uint8_t alpha = 255) {
  TPathBrush brush;
  brush.Color = colour;
  brush.Alpha = alpha;
  dc.FillPath(path, brush);
}

void SolidRect(TDeviceContext& dc, const TRect& r, TColor colour) {
  FillSolid(dc, RectPath(r.Left, r.Top, r.Right, r.Bottom), colour);
}

}  // namespace

TLine LeastSquares(const std::vector<double>& x, const std::vector<double>& y) {
  if (x.size() != y.size()) throw Exception("LeastSquares() Error - Input X & Y arrays must be of the same length");
  const double n = double(x.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    sx += x[i];
    sy += y[i];
    sxx += x[i] * x[i];
    sxy += x[i] * y[i];
  }
  // d is also 0 for fewer than two points, so those throw as well. For x 0, 1, 2 and y 1, 3, 5, d
  // is 3 * 5 - 3 * 3 = 6, the slope (39 - 27) / 6 = 2 and the intercept (45 - 39) / 6 = 1.
  const double d = n * sxx - sx * sx;
  if (d == 0) throw Exception("LeastSquares() Error - X Values cannot all be the same");
  return {(n * sxy - sx * sy) / d, (sxx * sy - sxy * sx) / d};
}

TGraphArea GraphArea(const TRect& band, bool indicator, int rowHeight) {
  TGraphArea area;
  area.Chart = {band.Left + 3, band.Top + 3, band.Right - 2 - 3, band.Bottom - 3};
  if (!indicator) return area;
  // The indicator is a square centred vertically, and the chart shrinks to its height. A band of
  // 0, 0, 100, 30 with row height 20 first gives a chart of 3, 3, 95, 27; then height is 16, the
  // indicator 79, 7, 95, 23 and the chart 3, 7, 76, 23.
  const int height = std::min(area.Chart.Height(), static_cast<int>(std::lround(0.8 * rowHeight)));
  const int top = area.Chart.Top + (area.Chart.Height() - height) / 2;
  area.Indicator = {area.Chart.Right - height, top, area.Chart.Right, top + height};
  area.Chart = {area.Chart.Left, top, area.Indicator.Left - 3, top + height};
  return area;
}

void DrawSparkline(TDeviceContext& dc, const TRect& area, const TSeries& values, int graphType) {
  const size_t n = values.size();
  if (n < 2) return;
  // Starting both at 0 keeps the zero line inside the area. Values from -5 to 15 in a height of 40
  // put it 15 / 20 * 40 = 30 below the top.
  double minimum = 0, maximum = 0;
  for (const auto& v : values)
    if (v) minimum = std::min(minimum, *v), maximum = std::max(maximum, *v);
  const double range = maximum > minimum ? maximum - minimum : 1;
  auto y = [&](double v) { return (maximum - v) / range * area.Height() + area.Top; };
  const double baseline = y(0);
  const TColor colour = PaletteColor(0);
  if (graphType == 1) {
    const double barWidth = double(area.Width()) / double(n);
    for (size_t i = 0; i < n; ++i) {
      if (!values[i]) continue;
      const double left = area.Left + double(i) * barWidth;
      double top = std::min(y(*values[i]), baseline), bottom = std::max(y(*values[i]), baseline);
      // A zero or tiny value still shows as a bar one unit high.
      if (bottom - top < 1) bottom = top + 1;
      FillSolid(dc, RectPath(left, top, left + barWidth, bottom), *values[i] < 0 ? clRed : colour);
    }
  } else if (graphType == 3) {
    // The first point lies on the left edge and the last on the right, so n points span n - 1
    // steps; the early return keeps this from dividing by zero.
    const double step = double(area.Width()) / double(n - 1);
    TPath line, fill;
    fill.MoveTo(area.Left, baseline);
    bool started = false;
    for (size_t i = 0; i < n; ++i) {
      // A missing value is skipped but keeps its place, so the line runs straight between its
      // neighbours.
      if (!values[i]) continue;
      const double px = area.Left + double(i) * step, py = y(*values[i]);
      started ? line.LineTo(px, py) : line.MoveTo(px, py);
      started = true;
      fill.LineTo(px, py);
    }
    fill.LineTo(area.Right + 1, baseline).Close();
    FillSolid(dc, fill, colour, 150);
    dc.StrokePath(line, colour, 255, 1);
  }
  TPath base;
  base.MoveTo(area.Left, baseline).LineTo(graphType == 1 ? area.Right - 1 : area.Right, baseline);
  dc.StrokePath(base, colour, 255, 1);
}

TColor TrendColour(double slope) {
  // Whole degrees of steepness without the sign: a slope of 2 is 63.4 degrees, cut to 63, and the
  // rising branch passes 90 - 63 = 27.
  const int degrees = static_cast<int>(std::trunc(std::fabs(std::atan(slope) * 180 / kPi)));
  if (slope > 0) return BlendColors(kTrendRising, kTrendFlat, 90 - degrees);
  if (slope < 0) return BlendColors(kTrendFlat, kTrendFalling, degrees);
  return kTrendFlat;
}

void DrawTrendArrow(TDeviceContext& dc, const TRect& square, const TSeries& values) {
  std::vector<double> x, y;
  for (size_t i = 0; i < values.size(); ++i) {
    x.push_back(double(i));
    // A missing value counts as 0 in the fit, unlike in the sparkline, which skips it. The series
    // needs two values or more, or LeastSquares throws.
    y.push_back(values[i].value_or(0));
  }
  const double slope = LeastSquares(x, y).Slope;
  // Negated because y grows downwards on the device: a rising slope must turn the tip, which
  // starts at the right, upwards.
  const double angle = -std::atan(slope);
  const double s = square.Width(), cx = square.Left + s / 2, cy = square.Top + square.Height() / 2.0;
  const double shape[7][2] = {{-s / 2, -s / 4}, {0, -s / 4}, {0, -s / 2}, {s / 2, 0}, {0, s / 2}, {0, s / 4}, {-s / 2, s / 4}};
  TPath arrow;
  for (int i = 0; i < 7; ++i) {
    const double px = cx + shape[i][0] * std::cos(angle) - shape[i][1] * std::sin(angle);
    const double py = cy + shape[i][0] * std::sin(angle) + shape[i][1] * std::cos(angle);
    i == 0 ? arrow.MoveTo(px, py) : arrow.LineTo(px, py);
  }
  FillSolid(dc, arrow.Close(), TrendColour(slope));
}

int TBulletScale::Position(double v) const {
  // An empty range would divide by zero. Otherwise the result is not limited to the area: with 0
  // to 200, Left 10 and Width 100, 50 gives 35 but 300 gives 160, so DrawBullet bounds it.
  if (Maximum == Minimum) return Left;
  return static_cast<int>(std::lround((v - Minimum) / (Maximum - Minimum) * Width + Left));
}

TBulletScale BulletScale(const TRect& area, double target, double actual, const double* columnMin,
                         const double* columnMax) {
  TBulletScale scale{0, std::max(target, actual), area.Left, area.Width()};
  // A column range of -1 to -1 counts as none, which leaves the scale from 0 to the larger of the
  // two values.
  if (columnMin && columnMax && !(*columnMin == -1 && *columnMax == -1)) {
    scale.Minimum = *columnMin;
    scale.Maximum = *columnMax;
  }
  return scale;
}

TColor BulletStatusColour(double actual, double target) {
  const long percent = std::lround(actual / std::max(target, 1.0) * 100);
  // Stretches 80 to 100 percent over 0 to 100: an actual of 90 against a target of 100 gives (90 -
  // 80) * 5 = 50.
  const int f = percent < 80 ? 0 : percent > 100 ? 100 : static_cast<int>((percent - 80) * 5);
  return BlendColors(kTrendFalling, kTrendRising, f);
}

void DrawBullet(TDeviceContext& dc, const TRect& area, const TRect& indicator, double target, double actual,
                const TBulletScale& scale) {
  FillGPRect(dc, RGB(221, 221, 221), area);
  // A target beyond the scale keeps its marker inside the area.
  const int pt = std::min(scale.Position(target), area.Right - 2);
  if (target != 0) {
    // The darker band ends 80 percent of the way to the marker: with Left 10 and pt 110 it ends at
    // 90.
    const int poor = area.Left + static_cast<int>(std::lround((pt - area.Left) * 80 / 100.0));
    FillGPRect(dc, RGB(136, 136, 136), {area.Left, area.Top, poor, area.Bottom});
    FillGPRect(dc, RGB(187, 187, 187), {poor, area.Top, pt + 2, area.Bottom});
  }
  if (pt != 0) SolidRect(dc, {pt, area.Top, pt + 2, area.Bottom}, clBlack);
  if (actual != 0) {
    // An actual beyond the scale stops at the area's edge.
    const int p0 = std::clamp(scale.Position(0), area.Left, area.Right);
    const int pa = std::clamp(scale.Position(actual), area.Left, area.Right);
    // Ordering the two ends lets a negative actual draw from its own position up to zero.
    SolidRect(dc, {std::min(p0, pa), area.Top + 4, std::max(p0, pa), area.Bottom - 4}, clBlack);
  }
  if (indicator.Width() <= 0 || actual + target == 0) return;
  TPath dot;
  dot.Circle(indicator.Left + indicator.Width() / 2.0, indicator.Top + indicator.Height() / 2.0,
             indicator.Width() / 2.0);
  FillSolid(dc, dot, BulletStatusColour(actual, target));
}

}  // namespace kuv
