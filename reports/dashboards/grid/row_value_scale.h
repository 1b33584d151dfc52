#pragma once
// The value scale a row header shows beside its cells in the chart modes:
// marks at round steps of the range at least two text lines apart, each
// label centred on its mark and kept inside the band, right aligned 10
// pixels in from the band's right edge, in the grid's grey text; a band
// too low for two marks shows no numbers.
#include "platform/graphics/canvas.h"
#include "reports/dashboards/cube/axis.h"

namespace kuv {

// The height a band needs for its scale to show two marks whatever its
// range from 0: a round step (1, 2 or 5 times a power of ten) is up to 2.5
// times the least gap between marks, and the band must hold one step;
// textHeight is the scale font's.
int32_t RowValueScaleHeight(int32_t textHeight, int32_t inset);

// Outside compact mode the scale also gets lines along its top and right edges.
// The range's ends lie inset pixels inside the band's top and bottom, where
// the cells beside draw them (see PlotInset).
void DrawRowValueScale(TCanvas& canvas, const TRect& rect, const TAxisRange& range, bool compact, int32_t inset = 0);

}  // namespace kuv
