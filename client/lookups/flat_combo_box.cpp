/*
 * Keeps the choice as an index into the box's own texts, while the open list is a separate
 * top-level window, created at the first drop-down and refilled at each one. Arrow keys move only
 * the list's selection; the box's index follows in CloseUp, when the choice is accepted. Mouse,
 * keys and loss of focus all close the list through CloseUp.
 */
#include "client/lookups/flat_combo_box.h"

#include <algorithm>

#include "client/ui/popup_listbox.h"
#include "client/ui/std_painter.h"
#include "platform/controls/top_level_windows.h"
#include "platform/graphics/screen.h"

namespace kuv {

TFlatComboBox::TFlatComboBox() {
  SetBounds(0, 0, 145, 21);
  SetTabStop(true);
  SetColor(clWindow);
}

TFlatComboBox::~TFlatComboBox() = default;

void TFlatComboBox::Clear() {
  CloseUp(false);
  items_.clear();
  itemIndex_ = -1;
  typed_.clear();
  Invalidate();
}

void TFlatComboBox::SetItemIndex(int32_t index) {
  itemIndex_ = index >= 0 && index < Count() ? index : -1;
  Invalidate();
}

std::string TFlatComboBox::Text() const { return itemIndex_ < 0 ? typed_ : Items(itemIndex_); }

void TFlatComboBox::SetText(const std::string& text) {
  // Kept even when an item matches, so a later SetItemIndex(-1) shows this text again. Among equal
  // items the first is selected.
  typed_ = text;
  auto found = std::find(items_.begin(), items_.end(), text);
  SetItemIndex(found == items_.end() ? -1 : static_cast<int32_t>(found - items_.begin()));
}

void TFlatComboBox::DropDown() {
  if (droppedDown_) return;
  if (!list_) {
    list_ = std::make_unique<TPopupListbox>();
    // Without activation the focus stays in the box, whose KeyDown drives the list and whose
    // DoExit would close it.
    list_->SetExStyle(list_->ExStyle() | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
    list_->OnAccept = [this] { CloseUp(true); };
  }
  list_->Clear();
  for (const std::string& item : items_) list_->AddItem(item);
  list_->SetFont(Font());
  // An empty box still gets one row; 3 items give 3 rows and 20 give 8.
  const int32_t rows = std::clamp(Count(), 1, kDropDownRows);
  TPoint at = ClientToScreen({0, Height()});
  const int32_t height = rows * list_->ItemHeight() + 4;
  // A list that would pass the bottom of the screen goes above the box: a box top at 700 and a
  // height of 100 put it at 600.
  if (at.Y + height > Screen().Height) at.Y = ClientToScreen({0, 0}).Y - height;
  list_->SetBounds(at.X, at.Y, Width(), height);
  list_->SetItemIndex(itemIndex_);
  ShowTopLevelWindow(*list_, false);
  droppedDown_ = true;
  Invalidate();
}

void TFlatComboBox::CloseUp(bool accept) {
  if (!droppedDown_) return;
  // Cleared before OnClick runs, so the handler sees a closed box and a CloseUp from there returns
  // at once.
  droppedDown_ = false;
  HideTopLevelWindow(*list_);
  Invalidate();
  if (!accept || list_->ItemIndex() < 0) return;
  itemIndex_ = list_->ItemIndex();
  // Fires even when the accepted item was already the choice; SetItemIndex and SetText do not fire
  // it.
  if (OnClick) OnClick(this);
}

void TFlatComboBox::Paint() {
  TDeviceContext* dc = Canvas().Handle();
  const TRect client = ClientRect();
  const bool focused = Focused() && !droppedDown_;
  const TRect button{client.Right - ButtonWidth(), client.Top, client.Right, client.Bottom};
  StdPainter::PaintComboBoxBackground(this, dc, Enabled(), focused, client);
  StdPainter::PaintComboBoxButton(this, dc, Enabled(), droppedDown_, button);
  StdPainter::PaintComboBoxText(this, dc, Enabled(), focused, 0, Text(),
                                {client.Left, client.Top, button.Left, client.Bottom});
  StdPainter::PaintComboBoxBorder(this, dc, client);
}

void TFlatComboBox::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft) return;
  if (CanFocus()) SetFocus();
  if (droppedDown_)
    CloseUp(false);
  else
    DropDown();
}

void TFlatComboBox::KeyDown(uint16_t& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  if (!droppedDown_) return;
  switch (key) {
    case VK_TAB:
      CloseUp(false);
      // Zeroing the key marks it as used, so Tab does not also move the focus.
      key = 0;
      break;
    case VK_ESCAPE:
      CloseUp(false);
      key = 0;
      break;
    case VK_RETURN:
      CloseUp(true);
      key = 0;
      break;
    case VK_UP:
    case VK_DOWN: {
      const int32_t step = key == VK_DOWN ? 1 : -1;
      list_->SetItemIndex(std::clamp(list_->ItemIndex() + step, 0, Count() - 1));
      key = 0;
      break;
    }
    default: break;
  }
}

void TFlatComboBox::DoExit() {
  CloseUp(false);
  Invalidate();
}

}  // namespace kuv
