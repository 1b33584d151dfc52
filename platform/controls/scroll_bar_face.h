#pragma once
// A scroll bar as the platform draws it: an arrow button at each end, the
// track between them and, when not everything is in view, a thumb whose
// length shows the page against the range and whose place shows the position.
#include <cstdint>

#include "platform/controls/rect.h"

namespace kuv {

class TDeviceContext;

// Positions 0 to Range - 1; Page of them in view from Position.
struct TScrollBarFace {
  int32_t Position = 0;
  int32_t Page = 0;
  int32_t Range = 0;
};

constexpr int32_t kMinThumbLength = 8;

// A raised button face (sunken while pushed): highlight at the top and
// left, shadow at the bottom and right.
void DrawRaisedFace(TDeviceContext& dc, const TRect& rect, bool pushed);
// A button with a small solid triangle pointing along (dx, dy).
void DrawArrowButton(TDeviceContext& dc, const TRect& rect, int dx, int dy, bool pushed);
// The thumb's rectangle in a bar of that kind (empty: no thumb).
TRect ScrollThumbRect(const TRect& bar, bool vertical, const TScrollBarFace& face);
void DrawScrollBar(TDeviceContext& dc, const TRect& bar, bool vertical, const TScrollBarFace& face);

}  // namespace kuv
