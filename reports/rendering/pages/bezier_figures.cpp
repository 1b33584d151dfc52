/*
 * Builds closed outlines from one Bezier curve per quarter, joined by straight sides for the
 * rounded rectangle. Both start on the top side and run down the left, along the bottom and up the
 * right.
 */
#include "reports/rendering/pages/bezier_figures.h"

#include <algorithm>
#include <cmath>

namespace kuv {

TPath BezierEllipse(const TRect& r) {
  const int w = r.Right - r.Left, h = r.Bottom - r.Top;
  const int w2 = w / 2, h2 = h / 2;
  // The control points' distance from the corner: for a width of 100 it is 22, so the handle
  // reaches 28 of the 50 pixels of the half width, close to a circle's 0.55.
  const int cw = int(std::lrint(w / 4.45)), ch = int(std::lrint(h / 4.45));
  const int x1 = r.Left, y1 = r.Top, x2 = r.Right, y2 = r.Bottom;
  TPath path;
  path.MoveTo(x1 + w2, y1);
  path.CurveTo(x1 + cw, y1, x1, y1 + ch, x1, y1 + h2);
  path.CurveTo(x1, y2 - ch, x1 + cw, y2, x1 + w2, y2);
  path.CurveTo(x2 - cw, y2, x2, y2 - ch, x2, y2 - h2);
  path.CurveTo(x2, y1 + ch, x2 - cw, y1, x2 - w2, y1);
  return path;
}

TPath BezierRoundRect(const TRect& r, int cornerWidth, int cornerHeight) {
  const int cw = int(std::lrint(cornerWidth / 4.0)) - 1, ch = int(std::lrint(cornerHeight / 4.0)) - 1;
  const int rx = std::min(cornerWidth / 2, r.Right - r.Left), ry = std::min(cornerHeight / 2, r.Bottom - r.Top);
  const int x1 = r.Left, y1 = r.Top, x2 = r.Right, y2 = r.Bottom;
  TPath path;
  path.MoveTo(x1 + rx, y1);
  path.CurveTo(x1 + cw, y1, x1, y1 + ch, x1, y1 + ry);
  path.LineTo(x1, y2 - ry);
  path.CurveTo(x1, y2 - ch, x1 + cw, y2, x1 + rx, y2);
  path.LineTo(x2 - rx, y2);
  path.CurveTo(x2 - cw, y2, x2, y2 - ch, x2, y2 - ry);
  path.LineTo(x2, y1 + ry);
  path.CurveTo(x2, y1 + ch, x2 - cw, y1, x2 - rx, y1);
  path.LineTo(x1 + rx, y1);
  return path;
}

}  // namespace kuv
