/*
 * Tracks presses on the button at the right edge of an in-place editor and shows or hides its
 * pop-up list. A press runs from StartTracking through MouseMove to StopTracking, which tells
 * whether it counts as a click. ShowList remembers the list that HideList later uses, so HideList
 * must follow a ShowList.
 */
#include "client/ui/button_inplace_edit.h"

#include "client/ui/popup_listbox.h"
#include "platform/controls/top_level_windows.h"

namespace kuv {

TRect TButtonInplaceEdit::ButtonRect() const {
  if (!HasButton()) return {};
  return {Width() - ButtonWidth(), 0, Width(), Height()};
}

bool TButtonInplaceEdit::OverButton(int32_t x, int32_t y) const {
  // Without a button the rectangle is empty, and no point lies in it.
  TRect r = ButtonRect();
  return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

void TButtonInplaceEdit::StartTracking() {
  tracking_ = pressed_ = true;
  Invalidate();
}

bool TButtonInplaceEdit::StopTracking(int32_t x, int32_t y) {
  // Releasing outside the button ends the press without a click.
  bool released = tracking_ && pressed_ && OverButton(x, y);
  tracking_ = pressed_ = false;
  return released;
}

void TButtonInplaceEdit::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TInplaceEdit::MouseMove(shift, x, y);
  // Repaints only when the pointer crosses the button's edge, not on each move.
  if (tracking_ && pressed_ != OverButton(x, y)) {
    pressed_ = !pressed_;
    Invalidate();
  }
}

void TButtonInplaceEdit::ShowList(TPopupListbox& list) {
  // A pop-up of its own above every window, that never takes the activation from the form.
  list.SetExStyle(list.ExStyle() | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
  ShowTopLevelWindow(list, false);
  shownList_ = &list;
  Invalidate();
}

int32_t TButtonInplaceEdit::HideList() {
  if (GetCaptureControl() == this) SetCaptureControl(nullptr);
  // The choice is read before the list is hidden and forgotten.
  int32_t index = shownList_->ItemIndex();
  HideTopLevelWindow(*shownList_);
  shownList_ = nullptr;
  Invalidate();
  return index;
}

}  // namespace kuv
