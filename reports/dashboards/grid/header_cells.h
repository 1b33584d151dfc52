#pragma once
// The member headers of a header pane: the visible sections of the pane's
// view axis as nested cells. A member spans the sections that share it
// (looked up no further than one pane length); a subtotal shows "Total"
// from its own level across to the far side, the grand total one "Total"
// across every level. Only sections in view are laid out: the first one
// repeats every level of its members, even those that started above.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/controls/rect.h"
#include "reports/dashboards/cube/axis.h"

namespace kuv {

// What the layout needs of the pane. Along the axis is y on the row axis
// (rows run downwards) and x on the column axis; across is the other.
struct THeaderGeometry {
  bool RowAxis = true;
  int32_t PaneWidth = 0;
  int32_t PaneHeight = 0;
  int32_t CellSize = 0;
  // Header levels shown (fields down to the detail level).
  int32_t VisibleLevels = 0;
  // The content's scroll position along the axis.
  int32_t Position = 0;
  int32_t FieldsBandHeight = 0;
  int32_t MeasureBandSize = 0;
  bool ListLayout = false;
  bool ShowsSubtotals = false;
  // Width (row axis) or height (column axis) of each field button, and their sum.
  std::vector<int32_t> LevelSizes;
  int32_t LevelTotal = 0;
};

constexpr int32_t kHeaderIndent = 17;

struct THeaderCell {
  int32_t Section = 0;
  int32_t Level = 0;
  TRect Cell;     // unclipped
  TRect Painted;  // clipped to the pane
  TRect Caption;  // where the caption goes (indented)
  std::string Text;
  bool Total = false;
  bool Stretch = false;
  bool Empty = false;
  // Span of the member along the axis, in sections.
  int32_t Span = 0;
  // The last level drawn for its section.
  bool LastOfSection = false;
};

struct THeaderLayout {
  std::vector<THeaderCell> Cells;
  // The detail-level cells from the first visible section on, reaching
  // across to the pane's far edge (size: pane length div cell size + 2).
  std::vector<TRect> CellRects;
  int32_t FirstVisibleSection = 0;
};

THeaderLayout LayoutHeaderCells(TkuvAxis& axis, const THeaderGeometry& geometry);

}  // namespace kuv
