/*
 * Places the items from left to right at a running point and starts a new line when one would
 * cross the area's right edge. With store off it writes nothing to the items and gives only the
 * new bottom, so a caller can measure first.
 */
#include "client/grids/chip_layout.h"

namespace kuv {

int32_t LayoutChips(std::vector<TDBGridPanelItem>& items, const TRect& area, const TChipMetrics& metrics,
                    const TChipMeasures& measures, bool store) {
  const int32_t height = measures.TextHeight + 2 * metrics.VerticalInset;
  const int32_t lineStart = area.Left + metrics.Spacing;
  int32_t x = lineStart, y = area.Top + metrics.Spacing;
  int32_t bottom = area.Bottom;
  for (size_t i = 0; i < items.size(); ++i) {
    const int32_t width = measures.TextWidth(items[i].Caption) + 2 * metrics.HorizontalInset;
    // Reads x and y by reference, so the second call after a wrap gives the bounds on the new
    // line. Adjust can therefore run twice for one index.
    auto candidate = [&] {
      TRect bounds{x, y, x + width, y + height};
      if (measures.Adjust) measures.Adjust(i, bounds);
      return bounds;
    };
    TRect bounds = candidate();
    if (bounds.Right > area.Right && x > lineStart) {
      x = lineStart;
      y += height + metrics.LineSpacing;
      bounds = candidate();
    }
    if (bounds.Right > area.Right) bounds.Right = area.Right;
    if (store) {
      items[i].Bounds = bounds;
      items[i].TextRect = {bounds.Left + metrics.HorizontalInset, bounds.Top + metrics.VerticalInset,
                           bounds.Right - metrics.HorizontalInset, bounds.Bottom - metrics.VerticalInset};
    }
    x = bounds.Right + metrics.Spacing;
    bottom = bounds.Bottom + metrics.Spacing;
  }
  return bottom;
}

}  // namespace kuv
