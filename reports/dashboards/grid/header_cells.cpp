/*
 * Walks the sections from the first visible one to the pane's far edge and records a rectangle,
 * text and flags for each header cell. Positions are worked out along and across the axis and
 * Place turns them into x and y, so both orientations share one loop. Levels divide the room
 * across in proportion to their field buttons. Outside list layout, a later section skips the
 * outer levels it shares with its predecessor, because an earlier cell already spans it.
 */
#include "reports/dashboards/grid/header_cells.h"

#include <algorithm>
#include <cmath>

#include "platform/core/exception.h"
#include "reports/dashboards/grid/cube_grid_defaults.h"

namespace kuv {

namespace {

// Sizes across the axis, in the pane's coordinates.
struct TAcross {
  int32_t Start;  // where level 0 starts
  int32_t End;    // the far side of the header area
  int32_t Room;   // what the levels share
};

TAcross AcrossOf(const THeaderGeometry& g) {
  if (g.RowAxis) return {0, g.PaneWidth - g.MeasureBandSize, g.PaneWidth - g.MeasureBandSize};
  // The levels share one pixel more than the distance from Start to End: a 63-pixel pane with two
  // 21-pixel bands gives 21, 41 and 21.
  return {g.FieldsBandHeight, g.PaneHeight - g.MeasureBandSize - 1,
          g.PaneHeight - g.MeasureBandSize - g.FieldsBandHeight};
}

int32_t LevelShare(const THeaderGeometry& g, int32_t level, const TAcross& across) {
  if (g.LevelTotal < 1 || level < 0 || level >= static_cast<int32_t>(g.LevelSizes.size())) return 0;
  // Each level is rounded by itself, so the shares need not add up to Room; a stretched cell runs
  // to End and takes up the difference.
  const double share = double(g.LevelSizes[static_cast<size_t>(level)]) / g.LevelTotal * across.Room;
  return static_cast<int32_t>(std::lrint(share));
}

// Along and across as a rectangle of the pane.
TRect Place(const THeaderGeometry& g, int32_t along0, int32_t along1, int32_t across0, int32_t across1) {
  return g.RowAxis ? TRect{across0, along0, across1, along1} : TRect{along0, across0, along1, across1};
}

TRect Clip(const TRect& r, const THeaderGeometry& g) {
  return {std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, g.PaneWidth), std::min(r.Bottom, g.PaneHeight)};
}

// 1 + the deepest level up to level on which the previous section holds the
// same members; -1 when none.
int32_t SharedDepth(TkuvSection& section, int32_t level) {
  for (int32_t n = level; n >= 0; --n)
    if (std::abs(section.Span(n, true, 2)) > 1) return n + 1;
  return -1;
}

std::string MemberText(TkuvSection& section, int32_t level) {
  try {
    return section.DisplayValue(level);
  } catch (const Exception&) {
    return "????";
  }
}

}  // namespace

THeaderLayout LayoutHeaderCells(TkuvAxis& axis, const THeaderGeometry& g) {
  THeaderLayout layout;
  const int32_t c = g.CellSize;
  if (c < 1) return layout;
  const int32_t length = g.RowAxis ? g.PaneHeight : g.PaneWidth;
  const TAcross across = AcrossOf(g);
  const int32_t d = g.VisibleLevels;
  const int32_t w = g.Position / c;
  layout.FirstVisibleSection = w;
  layout.CellRects.resize(static_cast<size_t>(std::max(length / c + 2, 0)));
  // Position 30 with cells of 20 starts at section 1, 10 pixels before the band's edge.
  int32_t along = (g.RowAxis ? g.FieldsBandHeight : 0) - g.Position % c;
  const int32_t spanLimit = length / c;
  for (int32_t k = w; k < axis.MemberCount() && along < length; ++k) {
    TkuvSection& section = axis.Section(k);
    const size_t slot = static_cast<size_t>(k - w);
    const int32_t l = section.LevelCount() - 1;
    const int32_t h = g.ListLayout && g.RowAxis ? -1 : SharedDepth(section, l);
    int32_t m = k > w && h >= 0 ? h : 0;
    // When the first visible section is a subtotal, h is l + 1, so its member is repeated at level
    // l and "Total" follows one level deeper, if that level is visible.
    const int32_t e = k > w ? l : std::max(l, h);
    // A section that shares even its own deepest level with the one before is treated as a
    // subtotal. The grand total has no levels, so l, e and total are all -1 and the loop below
    // runs once, for level -1.
    const int32_t total = h > l ? std::max(e, l) : -1;
    m = std::min(m, e);
    int32_t offset = across.Start;
    for (int32_t n = 0; n < m; ++n) offset += LevelShare(g, n, across);
    // Stands when no level is drawn, so the next section still moves on by one cell.
    int32_t sectionEnd = along + c;
    const int32_t last = std::min(d - 1, e);
    for (int32_t n = m; n <= last; ++n) {
      THeaderCell cell;
      cell.Section = k;
      cell.Level = n;
      cell.Span = section.Span(n, false, spanLimit);
      cell.Stretch = n >= l && n >= total;
      const int32_t extent = cell.Stretch || (g.ListLayout && g.RowAxis) ? c : c * cell.Span;
      const int32_t wide = cell.Stretch ? across.End - offset : LevelShare(g, n, across);
      cell.Empty = g.LevelTotal == 0;
      cell.Cell = Place(g, along, along + extent, offset, cell.Empty ? offset : offset + wide);
      cell.Painted = Clip(cell.Cell, g);
      cell.Total = n == total;
      cell.Text = cell.Total ? kTotalCaption : MemberText(section, n);
      const bool indent = g.ShowsSubtotals && n >= 0 && n < d - 1 && !(total != -1 && n >= total - 1);
      cell.Caption = cell.Painted;
      if (indent) cell.Caption.Left += kHeaderIndent;
      cell.LastOfSection = n == last;
      // Every section keeps its slot, subtotals included, so that a slot's
      // index is its section's distance from the first visible one.
      if (cell.LastOfSection && slot < layout.CellRects.size())
        layout.CellRects[slot] = g.RowAxis ? TRect{cell.Cell.Left, cell.Cell.Top, g.PaneWidth, cell.Cell.Bottom}
                                           : TRect{cell.Cell.Left, cell.Cell.Top, cell.Cell.Right, g.PaneHeight};
      sectionEnd = along + extent;
      offset += wide;
      layout.Cells.push_back(std::move(cell));
    }
    along = sectionEnd;
  }
  return layout;
}

}  // namespace kuv
