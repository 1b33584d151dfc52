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

void SetLabelFont(TCanvas& canvas) {
  canvas.Font.Name = kCubeGridFontName;
  canvas.Font.Points = kCubeGridFontSize;
  canvas.Font.Escapement = 0;
  canvas.Font.Color = kDarkShade;
}

// The labels of the series members, one group at a time; answers the
// widest label's space (0: none).
int SeriesLabels(TkuvCubeGrid& grid, TCanvas& canvas, TkuvAxis& axis, int32_t first, int32_t shift, int32_t width,
                 int32_t room, int32_t w, std::string& footCaption) {
  const int32_t cell = std::max(grid.ColumnAxis().CellSize(), 1);
  const int32_t visible = grid.ColumnAxis().VisibleLevelCount();
  const bool allVisible = visible >= axis.AxisFieldCount();
  int widest = 0;
  int32_t index = first;
  while (index < std::max(axis.MemberCount(), 1) && index * cell - shift < width) {
    if (index >= axis.MemberCount()) break;
    const int32_t span = visible > 0 ? std::max(axis.Section(index).Span(visible - 1, false, width / cell + 2), 1) : 1;
    for (int32_t m = index; m < index + span && m < axis.MemberCount(); ++m) {
      TkuvSection& section = axis.Section(m);
      std::string label;
      if (!allVisible) label = section.DisplayValue(visible);
      else if (grid.CompactMode() && section.LevelCount() > 0) {
        label = section.DisplayValue(0);
        footCaption = section.FieldCaption(0);
      }
      const int32_t left = m * cell - shift;
      const int32_t x = left + (cell - w) / 2;
      widest = std::max(widest, DrawScaleLabel(canvas, grid.VerticalFont(), x, 0, label, TScaleAlign::Right, room,
                                               cell / 2));
    }
    index += span;
  }
  return widest;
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

int DrawScaleLabel(TCanvas& canvas, const TCanvasFont& vertical, int x, int y, const std::string& text,
                   TScaleAlign align, int room, int across) {
  SetLabelFont(canvas);
  const int w = canvas.TextWidth("W");
  const int width = canvas.TextWidth(text);
  canvas.Pen.Color = kLineShade;
  canvas.Brush.Style = TBrushStyle::bsClear;
  int run = 0;
  if (width > std::max(w + 5, across)) {
    canvas.Font = vertical;
    canvas.Font.Color = kDarkShade;
    run = canvas.TextWidth(text);
    if (run <= room) {
      x -= 9;
    } else {
      SetLabelFont(canvas);  // no room to stand up in the strip: it lies flat
      run = 0;
    }
  }
  if (run == 0) {
    canvas.TextOut(x + 9 - (align == TScaleAlign::Right ? width : width / 2), y + 5, text);
  } else {
    // Turned text runs up from where it starts: aligned along its run, a
    // right-aligned label ends at the point and hangs down into the strip, a
    // centred one stands across it; either is kept between the strip's edges.
    const int start = y + 5 + (align == TScaleAlign::Right ? run : run / 2);
    canvas.TextOut(x + 9, std::clamp(start, run, room), text);
  }
  canvas.MoveTo(x - 1, y - 7);
  canvas.LineTo(x - 1, y);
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
    const int32_t w = canvas.TextWidth("W");
    const int32_t shift = content.HorzBar().Position();
    const int32_t cell = std::max(grid.ColumnAxis().CellSize(), 1);
    const int32_t visible = grid.ColumnAxis().VisibleLevelCount();
    int32_t index = std::min(shift / cell, axis->MemberCount() - 1);
    index = visible == 0 ? 0 : index + axis->Section(index).Span(visible - 1, true, 2) + 1;
    if (grid.IsColumnSeries()) {
      std::string caption;
      const int widest = SeriesLabels(grid, canvas, *axis, index, shift, rect.Width(), rect.Height(), w, caption);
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
