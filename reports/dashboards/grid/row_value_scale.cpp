/*
 * Draws the numbered scale at the side of a chart row and works out how tall the band must be for
 * it. Both functions take the gap between marks from MarkSpacing, so the height asked for and the
 * marks drawn agree. The font is set before anything is measured, as the text height decides the
 * ticks.
 */
#include "reports/dashboards/grid/row_value_scale.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "reports/dashboards/grid/axis_labels.h"
#include "reports/dashboards/grid/cube_grid_defaults.h"

namespace kuv {

namespace {

constexpr int32_t kTextInset = 10;
constexpr int32_t kTickLength = 6;

void RightAligned(TCanvas& canvas, const TRect& rect, int32_t y, const std::string& text) {
  canvas.TextOut(rect.Right - kTextInset - canvas.TextExtent(text).X, y, text);
}

// The least distance between two marks' numbers.
int32_t MarkSpacing(int32_t textHeight) { return 2 * (textHeight + 3); }

}  // namespace

int32_t RowValueScaleHeight(int32_t textHeight, int32_t inset) {
  // Text 13 high gives a spacing of 32, so 80 pixels plus the inset at both ends.
  return (5 * MarkSpacing(textHeight) + 1) / 2 + 2 * inset;
}

void DrawRowValueScale(TCanvas& canvas, const TRect& rect, const TAxisRange& range, bool compact, int32_t inset) {
  canvas.Brush.Color = clWindow;
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.FillRect(rect);
  canvas.Font.Name = kCubeGridFontName;
  canvas.Font.Points = kCubeGridFontSize;
  canvas.Font.Escapement = 0;
  canvas.Font.Color = kDarkShade;
  canvas.Pen.Color = kLineShade;
  canvas.Brush.Style = TBrushStyle::bsClear;
  if (!compact) {
    canvas.MoveTo(rect.Left, rect.Top);
    canvas.LineTo(rect.Right, rect.Top);
  }
  canvas.MoveTo(rect.Right - 1, rect.Top);
  canvas.LineTo(rect.Right - 1, rect.Bottom);
  const int32_t textHeight = canvas.TextExtent("0").Y;
  const int32_t height = rect.Height() - 2 * inset;
  const std::vector<double> ticks = ScaleTicks(range.Min, range.Max, height, MarkSpacing(textHeight));
  // A lone number beside a row reads as the row's value: a band too low
  // for two marks shows none.
  if (ticks.size() < 2) return;
  for (double value : ticks) {
    // The minimum lies at the bottom: for 0 to 200 over a height of 100, with bottom 120 and inset
    // 10, the value 50 falls at 120 - 10 - 25 = 85.
    const int32_t y = rect.Bottom - inset - static_cast<int32_t>(std::lround((value - range.Min) * height / (range.Max - range.Min)));
    RightAligned(canvas, rect, std::clamp(y - textHeight / 2, rect.Top + 1, rect.Bottom - textHeight - 1),
                 FormatCompact(value));
    // With no inset the end marks fall on the band's edges: the number stays, the mark is left
    // out.
    if (y <= rect.Top || y >= rect.Bottom) continue;
    canvas.MoveTo(rect.Right - 1 - kTickLength, y);
    canvas.LineTo(rect.Right - 1, y);
  }
}

}  // namespace kuv
