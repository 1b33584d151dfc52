#include "client/ui/round_rect_path.h"

namespace kuv {

TPath RoundRectPath(const TRect& box, int radius) {
  const double l = box.Left, t = box.Top, w = box.Right, h = box.Bottom, r = radius;
  // The corners' angles are clockwise from the x axis (270, 0, 90, 180); the
  // path's arcs turn counter-clockwise, hence the negated angles.
  TPath path;
  path.MoveTo(l + r, t).LineTo(l + w - 2 * r, t);
  path.Arc(l + w - r, t + r, r, -270, -90);
  path.Arc(l + w - r, t + h - r, r, 0, -90);
  path.Arc(l + r, t + h - r, r, -90, -90);
  path.Arc(l + r, t + r, r, -180, -90);
  return path.Close();
}

void DrawRoundRectPath(TDeviceContext& dc, TColor penColor, uint8_t penAlpha, double penWidth, const TRect& box,
                       int radius) {
  dc.StrokePath(RoundRectPath(box, radius), penColor, penAlpha, penWidth);
}

void FillRoundRectPath(TDeviceContext& dc, const TPathBrush& brush, const TRect& box, int radius) {
  dc.FillPath(RoundRectPath(box, radius), brush);
}

}  // namespace kuv
