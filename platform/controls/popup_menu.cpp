#include "platform/controls/popup_menu.h"

#include <utility>

namespace kuv {

namespace {
TPopupChooser& PopupChooser() {
  static TPopupChooser chooser;
  return chooser;
}
}  // namespace

TPopupChooser SetPopupChooser(TPopupChooser chooser) {
  return std::exchange(PopupChooser(), std::move(chooser));
}

TMenuItem* TMenuItem::Add(std::unique_ptr<TMenuItem> item) {
  item->index_ = Count();
  items_.push_back(std::move(item));
  return items_.back().get();
}

TMenuItem* TPopupMenu::Add(std::unique_ptr<TMenuItem> item) {
  item->index_ = Count();
  items_.push_back(Own(std::move(item)));
  return items_.back();
}

void TPopupMenu::Clear() {
  std::vector<TMenuItem*> items = std::move(items_);
  items_.clear();
  for (TMenuItem* item : items) delete item;
}

TMenuItem* TPopupMenu::DefaultItem() const {
  for (TMenuItem* item : items_)
    if (item->Default) return item;
  return nullptr;
}

void TPopupMenu::Popup(int32_t x, int32_t y) {
  if (OnPopup) OnPopup(*this);
  if (!PopupChooser()) return;
  int32_t index = PopupChooser()(*this, {x, y});
  if (index >= 0 && index < Count() && !Items(index)->IsLine()) Items(index)->Click();
}

}  // namespace kuv
