#pragma once
// Small anti-aliased rectangle routines of the cube grid's charts.
#include "platform/graphics/device_context.h"

namespace kuv {

struct TGPRectF {
  double X = 0, Y = 0, Width = 0, Height = 0;
  bool operator==(const TGPRectF&) const = default;
};

TGPRectF RectToGPRect(const TRect& rect);
// The outline of a rectangle as a path.
TPath RectPath(double left, double top, double right, double bottom);
inline TPath RectPath(const TRect& r) { return RectPath(r.Left, r.Top, r.Right, r.Bottom); }
// Fills rect with colour at alpha 190 and outlines it at alpha 255, 1 pixel wide.
void FillGPRect(TDeviceContext& dc, TColor colour, const TRect& rect);

}  // namespace kuv
