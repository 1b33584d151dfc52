#pragma once
// The page objects' curved figures as Bezier paths in device pixels, so that
// every device draws the same curve.
#include "platform/graphics/device_context.h"

namespace kuv {

// Four Bezier quarters over rect, starting at the middle of the top side and
// running counter-clockwise; control points at W / 4.45 and H / 4.45.
TPath BezierEllipse(const TRect& rect);
// A rectangle whose corners are Bezier quarters of cornerWidth x cornerHeight
// (halved for the radii, at most the rectangle's size).
TPath BezierRoundRect(const TRect& rect, int cornerWidth, int cornerHeight);

}  // namespace kuv
