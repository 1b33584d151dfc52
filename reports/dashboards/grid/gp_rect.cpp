/*
 * Turns integer rectangles into floating-point ones and closed paths, and paints a translucent
 * fill and its outline from the same path.
 */
#include "reports/dashboards/grid/gp_rect.h"

namespace kuv {

TGPRectF RectToGPRect(const TRect& rect) {
  return {double(rect.Left), double(rect.Top), double(rect.Width()), double(rect.Height())};
}

TPath RectPath(double left, double top, double right, double bottom) {
  TPath path;
  path.MoveTo(left, top).LineTo(right, top).LineTo(right, bottom).LineTo(left, bottom).Close();
  return path;
}

void FillGPRect(TDeviceContext& dc, TColor colour, const TRect& rect) {
  const TGPRectF r = RectToGPRect(rect);
  const TPath path = RectPath(r.X, r.Y, r.X + r.Width, r.Y + r.Height);
  const TColor rgb = ColorToRGB(colour);
  TPathBrush brush;
  brush.Color = rgb;
  brush.Alpha = 190;
  dc.FillPath(path, brush);
  // Stroked after the fill, so the opaque outline lies over the fill's edge.
  dc.StrokePath(path, rgb, 255, 1);
}

}  // namespace kuv
