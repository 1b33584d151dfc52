#include "reports/dashboards/grid/scale_strip.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "reports/dashboards/grid/axis_labels.h"
#include "reports/dashboards/grid/cube_grid.h"
#include "reports/dashboards/grid/cube_grid_content.h"
#include "reports/dashboards/grid/cube_grid_defaults.h"

namespace kuv {

namespace {

// Room between two labels lying side by side.
constexpr int32_t kLabelGap = 6;

void SetLabelFont(TCanvas& canvas) {
  SetScaleLabelFont(canvas.Font);
  canvas.Font.Color = kDarkShade;
}

void DrawTick(TCanvas& canvas, int x, int y) {
  canvas.Pen.Color = kLineShade;
  canvas.MoveTo(x - 1, y - 7);
  canvas.LineTo(x - 1, y);
}

// The label under a series member: the hidden field's value below the
// shown levels; in compact mode, whose columns show no headers, the group's
// name (footCaption then names its field).
std::string SeriesLabel(TkuvCubeGrid& grid, TkuvSection& section, std::string* footCaption = nullptr) {
  const int32_t visible = grid.ColumnAxis().VisibleLevelCount();
  if (visible < grid.ColumnAxis().GetViewAxis()->AxisFieldCount()) return section.DisplayValue(visible);
  if (!grid.CompactMode() || section.LevelCount() == 0) return {};
  if (footCaption) *footCaption = section.FieldCaption(0);
  return section.DisplayValue(0);
}

// The labels of the series members, one group at a time, each under the
// middle of its cell: flat when the widest fits a cell, else standing up
// when the strip holds it; labels that would run into each other either
// way are thinned out to every step-th member (the ticks all stay).
// Answers the widest label's space (0: none).
int SeriesLabels(TkuvCubeGrid& grid, TCanvas& canvas, TkuvAxis& axis, int32_t first, int32_t shift, int32_t width,
                 int32_t room, std::string& footCaption) {
  const int32_t cell = std::max(grid.ColumnAxis().CellSize(), 1);
  const int32_t visible = grid.ColumnAxis().VisibleLevelCount();
  std::vector<std::pair<int32_t, std::string>> labels;  // member, label
  int32_t index = first;
  while (index < axis.MemberCount() && index * cell - shift < width) {
    const int32_t span = visible > 0 ? std::max(axis.Section(index).Span(visible - 1, false, width / cell + 2), 1) : 1;
    for (int32_t m = index; m < index + span && m < axis.MemberCount(); ++m)
      labels.emplace_back(m, SeriesLabel(grid, axis.Section(m), &footCaption));
    index += span;
  }
  int widest = 0, run = 0;
  for (const auto& [member, label] : labels) widest = std::max(widest, canvas.TextWidth(label));
  canvas.Font = grid.VerticalFont();
  const int32_t thickness = canvas.TextExtent("Ag").Y;
  for (const auto& [member, label] : labels) run = std::max(run, canvas.TextWidth(label));
  SetLabelFont(canvas);
  const int32_t needed = widest + kLabelGap <= cell ? cell : run <= room ? thickness + 2 : widest + kLabelGap;
  const int32_t step = (needed + cell - 1) / cell;
  for (const auto& [member, label] : labels) {
    const int32_t x = member * cell - shift + cell / 2;
    if (member % step != 0) DrawTick(canvas, x, 0);
    else DrawScaleLabel(canvas, grid.VerticalFont(), x, 0, label, TScaleAlign::Under, room, cell - kLabelGap);
  }
  return labels.empty() || widest == 0 ? 0 : widest + 5;
}

void ValueScaleLabels(TkuvCubeGrid& grid, TCanvas& canvas, TkuvAxis& axis, int32_t first, int32_t shift,
                      int32_t width, int32_t room, int32_t lineHeight) {
  const int32_t cell = std::max(grid.ColumnAxis().CellSize(), 1);
  const std::vector<TAxisLevelRange>& levels = grid.ColumnAxis().LevelRanges;
  if (levels.empty() || levels.back().empty()) return;
  const TAxisLevelRange& ranges = levels.back();
  const double n = double(ranges.size());
  for (int32_t index = first; index < std::max(axis.MemberCount(), 1) && index * cell - shift < width; ++index) {
    const int32_t left = index * cell - shift;
    for (size_t i = 0; i < ranges.size(); ++i) {
      const TAxisRange& range = ranges[i];
      if (range.Max == 0) continue;
      const int32_t partLeft = left + static_cast<int32_t>(std::lround(cell / n * double(i)));
      const int32_t w = static_cast<int32_t>(std::lround(cell / n));
      // Marks at round steps three text lines apart, short of the part's
      // right end where the next part's first mark stands; a part too
      // narrow for a step names its minimum alone.
      std::vector<double> ticks = ScaleTicks(range.Min, range.Max, w, 3 * lineHeight);
      if (ticks.empty()) ticks = {range.Min};
      for (double value : ticks) {
        const int32_t x = partLeft + static_cast<int32_t>(std::lround((value - range.Min) * w / (range.Max - range.Min)));
        if (x >= partLeft + w && value != range.Min) continue;
        DrawScaleLabel(canvas, grid.VerticalFont(), x, 7, FormatCompact(value), TScaleAlign::Centre, room);
      }
    }
  }
}

}  // namespace

void SetScaleLabelFont(TFontState& font) {
  font.Name = kCubeGridFontName;
  font.Points = kCubeGridFontSize;
  font.Escapement = 0;
}

int32_t SeriesLabelsWidth(TkuvCubeGrid& grid) {
  TkuvAxis* axis = grid.ColumnAxis().GetViewAxis();
  if (!axis) return 0;
  TDeviceContext& dc = grid.MeasureDC();
  SetScaleLabelFont(dc.State().Font);
  int32_t widest = 0;
  for (int32_t m = 0; m < axis->MemberCount(); ++m)
    widest = std::max(widest, dc.TextExtent(SeriesLabel(grid, axis->Section(m))).X);
  return widest == 0 ? 0 : widest + kLabelGap;
}

int DrawScaleLabel(TCanvas& canvas, const TCanvasFont& vertical, int x, int y, const std::string& text,
                   TScaleAlign align, int room, int across) {
  SetLabelFont(canvas);
  const int w = canvas.TextWidth("W");
  const int width = canvas.TextWidth(text);
  canvas.Brush.Style = TBrushStyle::bsClear;
  const int tick = x - 1;
  int run = 0, thickness = 0;
  if (width > std::max(w + 5, across)) {
    canvas.Font = vertical;
    canvas.Font.Color = kDarkShade;
    run = canvas.TextWidth(text);
    thickness = canvas.TextExtent(text).Y;
    if (run <= room) {
      x -= 9;
    } else {
      SetLabelFont(canvas);  // no room to stand up in the strip: it lies flat
      run = 0;
    }
  }
  if (align == TScaleAlign::Under) {
    // Under its tick: flat, centred on it; standing, across it.
    if (run == 0) canvas.TextOut(tick - width / 2, y + 5, text);
    else canvas.TextOut(tick + thickness / 2, std::clamp(y + 5 + run, run, room), text);
  } else if (run == 0) {
    canvas.TextOut(x + 9 - (align == TScaleAlign::Right ? width : width / 2), y + 5, text);
  } else {
    // Turned text runs up from where it starts: aligned along its run, a
    // right-aligned label ends at the point and hangs down into the strip, a
    // centred one stands across it; either is kept between the strip's edges.
    const int start = y + 5 + (align == TScaleAlign::Right ? run : run / 2);
    canvas.TextOut(x + 9, std::clamp(start, run, room), text);
  }
  DrawTick(canvas, align == TScaleAlign::Under ? tick + 1 : x, y);
  SetLabelFont(canvas);
  return width + 5;
}

void PaintScaleStrip(TkuvCubeGrid& grid, const TkuvCubeGridContent& content, TCanvas& canvas, const TRect& rect) {
  canvas.Brush.Color = clWhite;
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.FillRect(rect);
  canvas.Brush.Style = TBrushStyle::bsClear;
  SetLabelFont(canvas);
  TkuvAxis* axis = grid.ColumnAxis().GetViewAxis();
  if (grid.Active() && axis && axis->MemberCount() > 0) {
    const int32_t lineHeight = canvas.TextHeight("99999Z");
    const int32_t shift = content.HorzBar().Position();
    const int32_t cell = std::max(grid.ColumnAxis().CellSize(), 1);
    const int32_t visible = grid.ColumnAxis().VisibleLevelCount();
    int32_t index = std::min(shift / cell, axis->MemberCount() - 1);
    index = visible == 0 ? 0 : index + axis->Section(index).Span(visible - 1, true, 2) + 1;
    if (grid.IsColumnSeries()) {
      std::string caption;
      const int widest = SeriesLabels(grid, canvas, *axis, index, shift, rect.Width(), rect.Height(), caption);
      if (grid.CompactMode() && widest > 0 && grid.ScaleStripHeight() != widest) {
        canvas.Font = grid.Font();
        canvas.Font.Color = clBlack;
        const TPoint extent = canvas.TextExtent(caption);
        grid.SetScaleStripHeight(widest + extent.Y);
        canvas.TextOut(rect.Width() / 2 - extent.X, grid.ScaleStripHeight() - extent.Y, caption);
      }
    } else {
      ValueScaleLabels(grid, canvas, *axis, index, shift, rect.Width(), rect.Height(), lineHeight);
    }
  }
  canvas.Pen.Color = kLineShade;
  canvas.MoveTo(0, rect.Top);
  canvas.LineTo(rect.Width(), rect.Top);
}

}  // namespace kuv
