#pragma once
// The rules of one chart item in the content's chart modes: the value scale
// of a measure column, the bars of modes 1 and 2, the colour and size the
// legend gives an item, the label colours, and the rubber band.
#include <string>

#include "platform/graphics/device_context.h"
#include "reports/dashboards/cube/axis.h"

namespace kuv {

class TCubeGridLegend;
struct TBlockValues;

// A measure column's range; spans not above 1 count as 1.
struct TValueScale {
  double Minimum = 0;
  double Maximum = 0;
  TValueScale() = default;
  explicit TValueScale(const TAxisRange& range) : Minimum(range.Min), Maximum(range.Max) {}
  double Range() const { return Maximum - Minimum > 1 ? Maximum - Minimum : 1; }
  int Y(double v, const TRect& r) const;
  int X(double v, const TRect& r) const;
};

// How far inside its band a chart mode draws the ends of its value range:
// mode 3's points (at most kSelectedPointSize across) stay whole inside the
// plot; bars reach the band's edges.
constexpr int32_t kSelectedPointSize = 8;
int32_t PlotInset(uint8_t mode);

// Mode 1: the slot's width less 2 pixels each side, then narrowed to the
// size factor, centred; from y top to y bottom in either order.
TRect ColumnBarRect(const TRect& slot, int y1, int y2, double size);
// Mode 2: from x1 to x2 in either order across the slot, 2 pixels in on
// every side, its height narrowed to the size factor, centred.
TRect HorizontalBarRect(const TRect& slot, int x1, int x2, double size);
// From colour at the maximum towards near white (250) at the minimum.
TColor FadedColour(TColor colour, double v, double minimum, double maximum);
// A negative bar of mode 2: 25 % towards red.
TColor NegativeBarColour(TColor colour);
// Grey (124) on light bars (channel average at least 200) or outside the bar, else white.
TColor LabelColour(TColor bar, bool fits);

// What the legend gives one item of a block: its colour (the first palette
// colour when none) and size factor (fallback when none).
TColor LegendColour(const TCubeGridLegend* legend, const TBlockValues& block, int item, const std::string& measure,
                    double value);
double LegendSize(const TCubeGridLegend* legend, const TBlockValues& block, int item, double fallback);

// The rubber band from anchor to the mouse, not normalised: outlined, lightly filled.
void DrawRubberBand(TDeviceContext& dc, TPoint anchor, TPoint end);
// A selected point of mode 1: its outline in its colour and a light fill inside.
void DrawSelectionMark(TDeviceContext& dc, const TRect& rect, TColor colour);

}  // namespace kuv
