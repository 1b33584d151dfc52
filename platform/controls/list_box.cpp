/*
 * Keeps the items, the selection and the scroll position of a list, and turns clicks and arrow
 * keys into selection changes. Mouse, keyboard and prefix search all end in SetItemIndex, which
 * validates the index and scrolls. Painting and hit testing share the same geometry, counting rows
 * from topIndex_ below the top frame.
 */
#include "platform/controls/list_box.h"

#include <algorithm>

#include "platform/text/ansi_case.h"

namespace kuv {

namespace {
constexpr int32_t kListBoxFrame = 2;  // pixels of frame on each side
}

TListBox::TListBox() {
  SetColor(clWindow);
  SetTabStop(true);
}

void TListBox::AddItem(const std::string& text, void* object) {
  items_.push_back({text, object});
  Invalidate();
}

void TListBox::Clear() {
  items_.clear();
  itemIndex_ = -1;
  topIndex_ = 0;
  Invalidate();
}

int32_t TListBox::VisibleItems() const {
  // Whole rows only, but at least 1 so that scrolling works in a tiny box: height 30 with 13-pixel
  // items gives 26 / 13 = 2.
  return std::max((Height() - 2 * kListBoxFrame) / std::max(itemHeight_, 1), 1);
}

void TListBox::SetItemIndex(int32_t index) {
  itemIndex_ = index >= 0 && index < Count() ? index : -1;
  if (itemIndex_ >= 0) {
    if (itemIndex_ < topIndex_) topIndex_ = itemIndex_;
    // Scrolls just far enough to make the item the last whole row: with 2 visible rows, index 4
    // gives top index 3.
    if (itemIndex_ >= topIndex_ + VisibleItems()) topIndex_ = itemIndex_ - VisibleItems() + 1;
  }
  Invalidate();
}

void TListBox::SetTopIndex(int32_t index) {
  // The inner max keeps the upper bound at 0 for an empty list, since clamp needs bounds in order.
  topIndex_ = std::clamp(index, 0, std::max(Count() - 1, 0));
  Invalidate();
}

void TListBox::SetItemHeight(int32_t height) {
  itemHeight_ = std::max(height, 1);
  ApplyIntegralHeight();
}

void TListBox::SetIntegralHeight(bool on) {
  integralHeight_ = on;
  ApplyIntegralHeight();
}

void TListBox::BoundsChanged() {
  TCustomControl::BoundsChanged();
  ApplyIntegralHeight();
}

void TListBox::ApplyIntegralHeight() {
  if (!integralHeight_ || adjusting_) return;
  int32_t rows = (Height() - 2 * kListBoxFrame) / itemHeight_;
  int32_t height = rows * itemHeight_ + 2 * kListBoxFrame;
  // Height 50 with 13-pixel items holds 3 rows and becomes 43; a box too short for one row keeps
  // its height.
  if (rows <= 0 || height == Height()) return;
  // Keeps a BoundsChanged raised by SetBounds from starting another adjustment.
  adjusting_ = true;
  SetBounds(Left(), Top(), Width(), height);
  adjusting_ = false;
}

int32_t TListBox::ItemAtPos(TPoint point) const {
  if (point.X < 0 || point.X >= Width() || point.Y < kListBoxFrame) return -1;
  int32_t index = topIndex_ + (point.Y - kListBoxFrame) / itemHeight_;
  return index < Count() && point.Y < Height() - kListBoxFrame ? index : -1;
}

int32_t TListBox::SelectString(int32_t start, const std::string& prefix) {
  for (int32_t n = 1; n <= Count(); ++n) {
    // Tries start itself last: with 4 items and start 2 the order is 3, 0, 1, 2. Any negative
    // start begins at item 0.
    int32_t index = ((start < 0 ? -1 : start) + n) % Count();
    const std::string& text = Items(index);
    if (text.size() >= prefix.size() && AnsiSameText(std::string_view(text).substr(0, prefix.size()), prefix)) {
      SetItemIndex(index);
      return index;
    }
  }
  return -1;
}

void TListBox::Paint() {
  Canvas().Brush = {Color(), TBrushStyle::bsSolid};
  Canvas().FillRect(ClientRect());
  for (int32_t i = topIndex_, y = kListBoxFrame; i < Count() && y < Height(); ++i, y += itemHeight_) {
    TRect row{kListBoxFrame, y, Width() - kListBoxFrame, y + itemHeight_};
    // The chosen item's text fills its row with the highlight, not the list's colour.
    const bool chosen = i == itemIndex_;
    Canvas().Brush = {chosen ? clHighlight : Color(), TBrushStyle::bsSolid};
    Canvas().Font.Color = chosen ? clHighlightText : Font().Color;
    Canvas().TextRect(row, row.Left + 2, row.Top, Items(i));
  }
}

void TListBox::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseDown(button, shift, x, y);
  int32_t index = ItemAtPos({x, y});
  if (index >= 0) SetItemIndex(index);
}

void TListBox::KeyDown(uint16_t& key, TShiftState shift) {
  TWinControl::KeyDown(key, shift);
  if (Count() == 0) return;
  // With nothing selected (-1), either arrow selects item 0; at the ends the selection stays put.
  if (key == VK_DOWN) SetItemIndex(std::min(itemIndex_ + 1, Count() - 1));
  if (key == VK_UP) SetItemIndex(std::max(itemIndex_ - 1, 0));
}

}  // namespace kuv
