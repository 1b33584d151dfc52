// The portal page under the mouse: the hovered card, the hint of its help
// icon, the cursor over its parts, clicks on its caption button and the
// press that starts a drag.
#include "reports/dashboards/items/dash_page.h"

#include "client/framecontrols/html_hint_window.h"
#include "platform/controls/input_events.h"
#include "platform/controls/messages.h"
#include "platform/controls/popup_menu.h"
#include "platform/controls/timer.h"
#include "reports/dashboards/items/dash_page_geometry.h"

namespace kuv::Reports {

namespace {

// The platform's cursor numbers for the help arrow and the four-way arrow.
constexpr TCursor crHelp = -20;
constexpr TCursor crSizeAll = -22;

bool SameObject(IMDPageItem* a, IMDPageItem* b) {
  // Two nulls count as the same, so moving between gaps is no change of hover, while entering or
  // leaving a card is.
  if (!a || !b) return a == b;
  return a->GetObject() == b->GetObject();
}

// Halves are cut to whole pixels: a help icon at {175, 15, 191, 31} gives (183, 23).
TPoint CentreOf(const TRect& r) { return {r.Left + r.Width() / 2, r.Top + r.Height() / 2}; }

}  // namespace

TPoint TMDODashPage::CursorPoint() const { return ScreenToClient(CursorPos()); }

void TMDODashPage::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TMDODashboard::MouseMove(shift, x, y);
  // While an item is dragged, moves go to the overlay alone; hover and hint stay as they were.
  if (dragItem_) {
    DragOverOverlay(TDragState::dsDragMove, x, y);
    return;
  }
  const IntfPtr<IMDPageItem> item = ItemAtPoint({x, y});
  if (!SameObject(item.get(), hoverItem_.get())) {
    SetHoverItem(item.get());
    Invalidate();
    // The timer runs only while a card is hovered, since HoverCheck has nothing to watch
    // otherwise.
    hoverTimer_->SetEnabled(static_cast<bool>(item));
  }
  if (item) UpdateHint(item.get());
}

void TMDODashPage::HoverCheck() {
  if (!hoverItem_) {
    hoverTimer_->SetEnabled(false);
    return;
  }
  // Once the mouse is off the frame, a move to (-1, -1), outside the client area, sends the change
  // through MouseMove, which updates hover, repaint and timer together.
  if (!RectContains(DashPageItemParts(*hoverItem_).Frame, CursorPoint())) Perform(WM_MOUSEMOVE, 0, MakeLParam(-1, -1));
}

void TMDODashPage::UpdateHint(IMDPageItem* item) {
  if (!item || SameObject(item, hintItem_.get())) return;
  const TDashPageItemParts parts = DashPageItemParts(*item);
  if (!RectContains(parts.Help, CursorPoint())) return;
  // Must come before hintItem_ is set, because HideHint clears it. It also closes the previous
  // card's hint when this card has none.
  HideHint();
  const std::string hint = DashPageItemHint(*item);
  if (hint.empty()) return;
  hintItem_ = item;
  hintObject_ = item->GetObject();
  const TPoint at = ClientToScreen(CentreOf(parts.Help));
  hintWindow_->Show(at.X, at.Y, hint);
  hintTimer_->SetEnabled(true);
}

void TMDODashPage::HintCheck() {
  if (hintItem_ && RectContains(DashPageItemParts(*hintItem_).Help, CursorPoint())) return;
  HideHint();
}

void TMDODashPage::HideHint() {
  hintTimer_->SetEnabled(false);
  // A hint window that has no handle yet was not shown, so there is nothing to close.
  if (hintWindow_->HandleAllocated()) hintWindow_->CloseUp();
  (void)hintItem_.Detach();
  hintObject_ = nullptr;
}

void TMDODashPage::ChooseCursor(TPoint point) {
  captionGrab_ = false;
  TCursor cursor = crDefault;
  if (hoverItem_) {
    const TDashPageItemParts parts = DashPageItemParts(*hoverItem_);
    // The order matters: button and help icon lie inside the caption band, so the caption is
    // tested last. A help area without hint text falls through and can be grabbed like the rest of
    // the caption.
    if (RectContains(parts.Button, point)) {
      cursor = crHandPoint;
    } else if (RectContains(parts.Help, point) && !DashPageItemHint(*hoverItem_).empty()) {
      cursor = crHelp;
    } else if (RectContains(parts.Caption, point)) {
      cursor = crSizeAll;
      captionGrab_ = true;
    }
  }
  SetCursor(cursor);
}

void TMDODashPage::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TMDODashboard::MouseDown(button, shift, x, y);
  // Off and then on, so the wait for PressHeld counts from this press.
  pressTimer_->SetEnabled(false);
  pressTimer_->SetEnabled(true);
}

void TMDODashPage::PressHeld() {
  // One press starts at most one drag, so the timer stops at its first tick.
  pressTimer_->SetEnabled(false);
  if (!hoverItem_) return;
  // The frame's corner, not the bounds': with side margins below the
  // frame's inset of 5 the bounds' corner lies outside the frame.
  const TRect frame = DashPageItemParts(*hoverItem_).Frame;
  BeginItemDrag(frame.Left, frame.Top);
}

void TMDODashPage::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TMDODashboard::MouseUp(button, shift, x, y);
  pressTimer_->SetEnabled(false);
  // Releasing a dragged item ends here, so a release over the button is not also taken as a click.
  if (dragItem_) {
    DragOverOverlay(TDragState::dsDragLeave, x, y);
    return;
  }
  if (!hoverItem_) return;
  const TDashPageItemParts parts = DashPageItemParts(*hoverItem_);
  if (!RectContains(parts.Button, {x, y})) return;
  if (CloseButtonMode) {
    CloseItem(hoverItem_.get());
    return;
  }
  // HoverCheck would drop the hovered item as soon as the mouse moved from the card to the menu,
  // and the menu's commands act on that item.
  hoverTimer_->SetEnabled(false);
  const TPoint at = ClientToScreen({parts.Button.Right, parts.Button.Bottom});
  menu_->Popup(at.X, at.Y);
}

void TMDODashPage::DblClick() {
  TMDODashboard::DblClick();
  if (hoverItem_ && RectContains(DashPageItemParts(*hoverItem_).Caption, CursorPoint()))
    ToggleMaximize(hoverItem_.get());
}

}  // namespace kuv::Reports
