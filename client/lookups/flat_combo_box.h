#pragma once
// TFlatComboBox: a drop-down list of texts painted flat by the standard
// painter: the background (the focused look while it has the focus and is
// closed), the button, the text and the border. The list drops down below
// it as a top-most pick list; choosing an item there fires OnClick. Tab
// while the list is open closes it and goes no further.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/custom_control.h"

namespace kuv {

class TPopupListbox;

class TFlatComboBox : public TCustomControl {
 public:
  static constexpr int32_t kDropDownRows = 8;

  TFlatComboBox();
  ~TFlatComboBox() override;

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  const std::string& Items(int32_t index) const { return items_.at(static_cast<size_t>(index)); }
  void AddItem(const std::string& text) { items_.push_back(text); }
  void Clear();
  int32_t ItemIndex() const { return itemIndex_; }
  // Out-of-range values select nothing.
  void SetItemIndex(int32_t index);
  // The selected item's text; without one, the text typed into the box.
  std::string Text() const;
  // Typed text: selects the item of that text, else none.
  void SetText(const std::string& text);
  // The button's width: the text height and a little.
  int32_t ButtonWidth() const { return 16; }

  bool DroppedDown() const { return droppedDown_; }
  void DropDown();
  // With accept, the list's item becomes the choice and OnClick fires.
  void CloseUp(bool accept);
  TPopupListbox* List() const { return list_.get(); }

  TNotifyEvent OnClick;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TFlatComboBox");
    TCustomControl::AddClassNames(names);
  }
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void DoEnter() override { Invalidate(); }
  void DoExit() override;
  void EraseBackground(TMessage& message) override { message.Result = 1; }

 private:
  std::vector<std::string> items_;
  int32_t itemIndex_ = -1;
  std::string typed_;
  bool droppedDown_ = false;
  std::unique_ptr<TPopupListbox> list_;
};

}  // namespace kuv
