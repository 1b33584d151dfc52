/*
 * Lays out buttons and separators from one ordered item list, top to bottom, moving to a further
 * column where the height runs out; adding an item or changing the bounds redoes the whole layout.
 */
#include "platform/controls/vertical_tool_bar.h"

#include <algorithm>

namespace kuv {

TSpeedButton& TVerticalToolBar::AddButton(const std::string& hint) {
  auto* button = Own(std::make_unique<TSpeedButton>());
  button->SetParent(this);
  button->SetFlat(true);
  button->SetHint(hint);
  items_.push_back({button});
  Arrange();
  return *button;
}

void TVerticalToolBar::AddSeparator() {
  items_.push_back({nullptr});
  Arrange();
}

void TVerticalToolBar::Arrange() {
  // Setting the width below can lead back here through BoundsChanged; the height stays the same,
  // so the layout in progress still holds.
  if (arranging_) return;
  arranging_ = true;
  const int height = std::max(Height(), kButtonSize);
  int column = 0, y = 0;
  for (const TItem& item : items_) {
    const int step = item.Button ? kButtonSize : kSeparatorHeight;
    if (item.Button && !item.Button->Visible()) continue;
    // The first item of a column never wraps, so no column stays empty.
    if (y > 0 && y + step > height) {
      ++column;
      y = 0;
    }
    if (item.Button) item.Button->SetBounds(column * kButtonSize, y, kButtonSize, kButtonSize);
    y += step;
  }
  columns_ = column + 1;
  if (Width() != columns_ * kButtonSize) SetBounds(Left(), Top(), columns_ * kButtonSize, Height());
  arranging_ = false;
}

void TVerticalToolBar::BoundsChanged() {
  TWinControl::BoundsChanged();
  Arrange();
}

}  // namespace kuv
