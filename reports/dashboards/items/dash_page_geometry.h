#pragma once
// Where a portal page draws and hit-tests the parts of an item, in page
// client coordinates, from the item's bounds and margins:
//   frame     the bounds grown by the margins, then 5 in at the left and
//             top and 6 in at the right and bottom
//   caption   the frame's top band, as high as the top margin
//   bottom    the frame's last bottom-margin pixels
//   icon      16 x 16 at the caption band's left, centred on it vertically
//   button    the icon square moved right to 8 pixels inside the band's right edge
//   help      the button moved left by its width plus 3
#include <string>

#include "platform/controls/control.h"
#include "platform/controls/rect.h"
#include "reports/model/md_interfaces.h"

namespace kuv::Reports {

struct TDashPageItemParts {
  TRect Frame, Caption, Bottom, Icon, Button, Help;
};

TDashPageItemParts DashPageItemParts(IMDPageItem& item);
// The item's control (nullptr when its object is none) and its hint text.
TControl* DashPageItemControl(IMDPageItem& item);
std::string DashPageItemHint(IMDPageItem& item);

inline bool RectContains(const TRect& rect, TPoint point) {
  return point.X >= rect.Left && point.X < rect.Right && point.Y >= rect.Top && point.Y < rect.Bottom;
}

}  // namespace kuv::Reports
