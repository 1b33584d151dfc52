#pragma once
// The value scale a row header shows beside its cells in the chart modes:
// the range's Max at the top, its Min at the bottom and round values at
// ticks at least two text lines apart, right aligned 10 pixels in from the
// band's right edge, in the grid's grey text.
#include "platform/graphics/canvas.h"
#include "reports/dashboards/cube/axis.h"

namespace kuv {

// Outside compact mode the scale also gets lines along its top and right edges.
void DrawRowValueScale(TCanvas& canvas, const TRect& rect, const TAxisRange& range, bool compact);

}  // namespace kuv
