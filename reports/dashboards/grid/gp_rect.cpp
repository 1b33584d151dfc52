#include "reports/dashboards/grid/gp_rect.h"

namespace kuv {

TGPRectF RectToGPRect(const TRect& rect) {
  return {double(rect.Left), double(rect.Top), double(rect.Width()), double(rect.Height())};
}

void FillGPRect(TDeviceContext& dc, TColor colour, const TRect& rect) {
  const TGPRectF r = RectToGPRect(rect);
  TPath path;
  path.MoveTo(r.X, r.Y).LineTo(r.X + r.Width, r.Y).LineTo(r.X + r.Width, r.Y + r.Height).LineTo(r.X, r.Y + r.Height).Close();
  const TColor rgb = ColorToRGB(colour);
  TPathBrush brush;
  brush.Color = rgb;
  brush.Alpha = 190;
  dc.FillPath(path, brush);
  dc.StrokePath(path, rgb, 255, 1);
}

}  // namespace kuv
