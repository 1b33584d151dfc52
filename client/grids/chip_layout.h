#pragma once
// Chips: the caption items of the data grid's panels, laid out in a wrapping
// row. Each item is its caption's width plus the horizontal inset on both
// sides and the height of "Ag" plus the vertical inset on both; items stand
// Spacing apart (also from the panel's left and top and above its bottom),
// lines LineSpacing apart.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/canvas.h"

namespace kuv {

struct TDBGridPanelItem {
  std::string Caption;
  std::string Key;
  TRect Bounds;
  TRect TextRect;  // the bounds less the insets
};

struct TChipMetrics {
  int32_t Spacing = 2;
  int32_t LineSpacing = 2;
  int32_t HorizontalInset = 5;
  int32_t VerticalInset = 2;
};

struct TChipMeasures {
  std::function<int32_t(const std::string&)> TextWidth;
  int32_t TextHeight = 0;  // of "Ag"
  // May change a candidate's bounds (the selection panel widens its items).
  std::function<void(size_t index, TRect& bounds)> Adjust;
};

// Lays the items out in area, storing their rectangles unless store is off;
// answers area's new bottom: the last item's bottom plus the spacing, or
// area.Bottom without items. An item that does not fit in what is left of
// its line starts the next; one wider than the area is cut to it (on a line
// of its own, not after an empty one).
int32_t LayoutChips(std::vector<TDBGridPanelItem>& items, const TRect& area, const TChipMetrics& metrics,
                    const TChipMeasures& measures, bool store);

}  // namespace kuv
