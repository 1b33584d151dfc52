/*
 * Turns an item's bounds and margins into the rectangles the page draws and hit-tests, and gets
 * the item's control and hint. Each rectangle is derived from an earlier one, from frame to
 * caption to icon to button to help, so changing one moves those after it.
 */
#include "reports/dashboards/items/dash_page_geometry.h"

#include "reports/model/md_rect.h"

namespace kuv::Reports {

namespace {

constexpr int32_t kFrameInsetLeftTop = 5;
constexpr int32_t kFrameInsetRightBottom = 6;
constexpr int32_t kIconSize = 16;
constexpr int32_t kButtonRightGap = 8;
constexpr int32_t kHelpGap = 3;

TRect ShiftedBy(const TRect& rect, int32_t dx) { return {rect.Left + dx, rect.Top, rect.Right + dx, rect.Bottom}; }

}  // namespace

TDashPageItemParts DashPageItemParts(IMDPageItem& item) {
  const IntfPtr<IMDRect> bounds = item.GetBoundsRect();
  TRect frame = bounds ? MDRectToRect(*bounds) : TRect{};
  // Without margins both stay 0, which leaves the caption and bottom bands with no height.
  int32_t top = 0, bottom = 0;
  if (const IntfPtr<IMDRect> margins = item.GetMargins()) {
    frame = {frame.Left - margins->GetLeft(), frame.Top - margins->GetTop(), frame.Right + margins->GetRight(),
             frame.Bottom + margins->GetBottom()};
    top = margins->GetTop();
    bottom = margins->GetBottom();
  }
  frame = {frame.Left + kFrameInsetLeftTop, frame.Top + kFrameInsetLeftTop, frame.Right - kFrameInsetRightBottom,
           frame.Bottom - kFrameInsetRightBottom};
  TDashPageItemParts parts;
  parts.Frame = frame;
  parts.Caption = {frame.Left, frame.Top, frame.Right, frame.Top + top};
  parts.Bottom = {frame.Left, frame.Bottom - bottom, frame.Right, frame.Bottom};
  // In a band 24 high the icon starts 12 - 8 = 4 pixels below the band's top.
  const int32_t iconTop = parts.Caption.Top + parts.Caption.Height() / 2 - kIconSize / 2;
  parts.Icon = {parts.Caption.Left, iconTop, parts.Caption.Left + kIconSize, iconTop + kIconSize};
  // For a band from 0 to 300 the shift is 300 - 8 - 16 = 276, so the button spans 276 to 292 and
  // help, 19 further left, 257 to 273.
  parts.Button = ShiftedBy(parts.Icon, parts.Caption.Right - kButtonRightGap - parts.Icon.Right);
  parts.Help = ShiftedBy(parts.Button, -(parts.Button.Width() + kHelpGap));
  return parts;
}

TControl* DashPageItemControl(IMDPageItem& item) { return dynamic_cast<TControl*>(item.GetObject()); }

std::string DashPageItemHint(IMDPageItem& item) {
  const TControl* control = DashPageItemControl(item);
  return control ? control->Hint() : std::string();
}

}  // namespace kuv::Reports
