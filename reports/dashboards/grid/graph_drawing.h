#pragma once
// How the graphical measure columns draw a cell: the sparkline (columns or a
// line with area, and its trend arrow) and the bullet graph (bands, target
// marker, actual bar and status dot). The geometry is worked out first, as
// plain values, then drawn anti-aliased.
#include <optional>
#include <vector>

#include "platform/graphics/device_context.h"

namespace kuv {

// The straight line through (x, y) by least squares. Raises
// "LeastSquares() Error - Input X & Y arrays must be of the same length" and
// "LeastSquares() Error - X Values cannot all be the same".
struct TLine {
  double Slope = 0;
  double Intercept = 0;
};
TLine LeastSquares(const std::vector<double>& x, const std::vector<double>& y);

// The drawing area of a graphical column in its measure band: the right edge
// 2 pixels in, then 3 pixels in on every side. With an indicator the chart
// is at most 0.8 row heights high, centred, and a square of that height at
// the right holds the indicator; the chart ends 3 pixels before it.
struct TGraphArea {
  TRect Chart;
  TRect Indicator;  // empty without an indicator
};
TGraphArea GraphArea(const TRect& band, bool indicator, int rowHeight);

// Points of a sparkline; an empty value (nullopt) leaves its slot empty.
using TSeries = std::vector<std::optional<double>>;
// Fewer than two points draw nothing.
void DrawSparkline(TDeviceContext& dc, const TRect& area, const TSeries& values, int graphType);
// The arrow's colour for the trend's slope: green to grey rising, grey to red falling.
TColor TrendColour(double slope);
// The trend arrow in the square, turned by the slope of the least-squares line.
void DrawTrendArrow(TDeviceContext& dc, const TRect& square, const TSeries& values);

// Positions of a bullet graph: p(v) = (v - minimum) / (maximum - minimum) *
// width + left, rounded.
struct TBulletScale {
  double Minimum = 0, Maximum = 0;
  int Left = 0, Width = 0;
  int Position(double v) const;
};
// The range from 0 to max(target, actual) unless a column range is given
// (a range of -1 to -1 counts as none).
TBulletScale BulletScale(const TRect& area, double target, double actual, const double* columnMin,
                         const double* columnMax);
// The dot's colour: red below 80 % of the target, green from 100 %, blended between.
TColor BulletStatusColour(double actual, double target);
// The marker and the actual bar stay inside the area whatever the scale.
void DrawBullet(TDeviceContext& dc, const TRect& area, const TRect& indicator, double target, double actual,
                const TBulletScale& scale);

}  // namespace kuv
