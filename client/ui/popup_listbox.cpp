/*
 * Adds type-to-search and accept-on-release to the list box, which handles each event first
 * itself.
 */
#include "client/ui/popup_listbox.h"

#include "platform/controls/window_clock.h"

namespace kuv {

void TPopupListbox::KeyPress(char& key) {
  TListBox::KeyPress(key);
  if (key == VK_BACK || key == VK_ESCAPE) {
    searchText_.clear();
    return;
  }
  if (static_cast<uint8_t>(key) < 32) return;
  uint64_t now = WindowClock().Now();
  if (now - lastKey_ > kSearchResetMs) searchText_.clear();
  lastKey_ = now;
  // At 32 characters further ones are dropped, yet the search runs again with the text collected
  // so far.
  if (searchText_.size() < kMaxSearch) searchText_ += key;
  SelectString(-1, searchText_);
}

void TPopupListbox::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TListBox::MouseUp(button, shift, x, y);
  if (button == TMouseButton::mbLeft && ItemAtPos({x, y}) >= 0 && OnAccept) OnAccept();
}

}  // namespace kuv
