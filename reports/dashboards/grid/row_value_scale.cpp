#include "reports/dashboards/grid/row_value_scale.h"

#include <cmath>

#include "reports/dashboards/grid/axis_labels.h"
#include "reports/dashboards/grid/cube_grid_defaults.h"

namespace kuv {

namespace {

constexpr int32_t kTextInset = 10;
constexpr int32_t kMinInset = 4;
constexpr int32_t kTickLength = 6;

void RightAligned(TCanvas& canvas, const TRect& rect, int32_t y, const std::string& text) {
  canvas.TextOut(rect.Right - kTextInset - canvas.TextExtent(text).X, y, text);
}

}  // namespace

void DrawRowValueScale(TCanvas& canvas, const TRect& rect, const TAxisRange& range, bool compact) {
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
  RightAligned(canvas, rect, rect.Top + 1, FormatCompact(range.Max));
  // A band too low for both keeps the maximum rather than writing one over the other.
  const int32_t minTop = rect.Bottom - textHeight - kMinInset;
  if (minTop >= rect.Top + 1 + textHeight) RightAligned(canvas, rect, minTop, FormatCompact(range.Min));
  const int32_t t = textHeight + 3;
  const int32_t height = rect.Height();
  const int32_t ticks = height >= 1 ? height / (2 * t) : 0;
  if (ticks <= 0) return;
  const double distance = double(height) / ticks;
  for (int32_t i = 1; i < ticks; ++i) {
    const int32_t y = rect.Top + static_cast<int32_t>(std::lround(i * distance));
    const double value = (range.Max - range.Min) * (rect.Bottom - y) / height + range.Min;
    RightAligned(canvas, rect, y - t / 2, FormatCompact(NiceValue(value)));
    canvas.MoveTo(rect.Right - 1 - kTickLength, y);
    canvas.LineTo(rect.Right - 1, y);
  }
}

}  // namespace kuv
