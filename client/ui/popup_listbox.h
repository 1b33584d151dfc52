#pragma once
// TPopupListbox: the pick list of the grid's editor, a top-most list without
// a parent window (its bounds are screen coordinates). Typing searches it:
// characters collect in SearchText (at most 32, cleared after 2000 ms
// without a key) and select the first item that starts with them.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/controls/list_box.h"

namespace kuv {

class TPopupListbox : public TListBox {
 public:
  static constexpr size_t kMaxSearch = 32;
  static constexpr uint64_t kSearchResetMs = 2000;

  const std::string& SearchText() const { return searchText_; }
  // A release inside the list accepts its item.
  std::function<void()> OnAccept;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TPopupListbox");
    TListBox::AddClassNames(names);
  }
  void KeyPress(char& key) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;

 private:
  std::string searchText_;
  uint64_t lastKey_ = 0;
};

}  // namespace kuv
