/*
 * Sends each laid-out cell to one of the two drawing functions for headers, chosen by orientation
 * and list layout, then adds upright text where the horizontal caption has no room. Selection is
 * worked out per cell from the level count of its section, so the axis must still hold the
 * sections the layout was made from. Upright text comes last because it goes on top of the painted
 * header.
 */
#include "reports/dashboards/grid/header_painting.h"

#include "reports/dashboards/grid/header_cell.h"
#include "reports/dashboards/grid/header_selection.h"

namespace kuv {

namespace {

uint8_t LevelCellKind(const THeaderPaintOptions& options, int32_t level) {
  if (level < 0 || level >= static_cast<int32_t>(options.LevelCellKinds.size())) return 0;
  return options.LevelCellKinds[static_cast<size_t>(level)];
}

constexpr int32_t kIndentedRise = 10;

// Centred along the cell (higher when indented), single line, clipped to the cell.
void PaintVerticalCaption(TCanvas& canvas, const THeaderCell& cell, const TCanvasFont& font) {
  const TRect& r = cell.Painted;
  // The indent can push Caption.Left past the right edge: a cell 12 wide indented by 17 has no
  // room left, and only then is upright text considered.
  const bool roomAcross = cell.Caption.Right > cell.Caption.Left && cell.Caption.Bottom > cell.Caption.Top;
  if (roomAcross || r.Height() <= r.Width()) return;
  const TCanvasFont savedFont = canvas.Font;
  const TCanvasBrush savedBrush = canvas.Brush;
  canvas.Font = font;
  const TPoint extent = canvas.TextExtent(cell.Text);
  if (extent.X < r.Height()) {
    const bool indented = cell.Caption.Left > r.Left;
    canvas.Brush.Style = TBrushStyle::bsClear;
    // The text starts at its lower end: in a cell from 21 to 101, text 40 long starts at 21 + (80
    // + 40) / 2 = 81, or 71 when indented.
    canvas.TextRect(r, r.Left + (r.Width() - extent.Y) / 2,
                    r.Top + (r.Height() + extent.X) / 2 - (indented ? kIndentedRise : 0), cell.Text);
  }
  canvas.Font = savedFont;
  canvas.Brush = savedBrush;
}

}  // namespace

void PaintHeaderCells(TGridControlAdapter& adapter, TCanvas& canvas, TkuvAxis& axis, const THeaderLayout& layout,
                      const THeaderPaintOptions& options) {
  for (const THeaderCell& cell : layout.Cells) {
    const int32_t levelCount = axis.Section(cell.Section).LevelCount();
    const bool selected = options.ShowSelection &&
                          IsSectionSelected(options.Selection, cell.Section, levelCount, cell.Span, cell.Level);
    const bool hot = cell.Section == options.HotSection;
    if (!options.RowAxis) {
      // The hot flag goes in as b2000, which sets the hot-button bit and not kGridCellHot.
      DrawCellCaption(adapter, canvas, cell.Painted, 0, selected, false, false, false, false, false, hot, false,
                      false, cell.Section, 2, cell.Text);
    } else if (options.ListLayout) {
      DrawHeaderButton(adapter, canvas, cell.Caption, 0, 0, selected, hot, cell.LastOfSection, cell.Level == 0,
                       cell.Section, cell.Level, LevelCellKind(options, cell.Level), cell.Text);
    } else {
      DrawCellCaption(adapter, canvas, cell.Painted, 0, selected, false, false, false, false, false, hot, false,
                      cell.Level == 0, cell.Section, 0, cell.Text);
    }
    if (options.VerticalFont) PaintVerticalCaption(canvas, cell, *options.VerticalFont);
  }
}

}  // namespace kuv
