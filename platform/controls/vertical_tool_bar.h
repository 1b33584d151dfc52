#pragma once
// TVerticalToolBar: speed buttons one under the other, wrapping into a
// further column when the bar is too short for them; hidden buttons take no
// place. The bar keeps its width to the columns it needs.
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/speed_button.h"
#include "platform/controls/win_control.h"

namespace kuv {

class TVerticalToolBar : public TWinControl {
 public:
  static constexpr int kButtonSize = 22;
  static constexpr int kSeparatorHeight = 6;

  // A button with its hint; the bar owns it.
  TSpeedButton& AddButton(const std::string& hint);
  void AddSeparator();
  // Places the buttons again (after one was shown or hidden).
  void Arrange();
  int Columns() const { return columns_; }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TVerticalToolBar");
    TWinControl::AddClassNames(names);
  }
  void BoundsChanged() override;

 private:
  struct TItem {
    TSpeedButton* Button;  // none: a separator
  };
  std::vector<TItem> items_;
  int columns_ = 1;
  bool arranging_ = false;
};

}  // namespace kuv
