#pragma once
// Rounded rectangles drawn and filled anti-aliased. The box holds left, top,
// width and height in its four fields. The figure: the top edge from
// left + r to left + width - 2r, then quarter arcs in squares of side 2r at
// the top-right, bottom-right, bottom-left and top-left corners (each joined
// to the last point by a straight edge), closed.
#include "platform/graphics/device_context.h"

namespace kuv {

TPath RoundRectPath(const TRect& box, int radius);
void DrawRoundRectPath(TDeviceContext& dc, TColor penColor, uint8_t penAlpha, double penWidth, const TRect& box,
                       int radius);
void FillRoundRectPath(TDeviceContext& dc, const TPathBrush& brush, const TRect& box, int radius);

}  // namespace kuv
