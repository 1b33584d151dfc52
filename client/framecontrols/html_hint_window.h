#pragma once
// THTMLHintWindow: a shadowed popup that shows a hint in the HTML subset
// at a point, sized to its text (never wider than the screen less 250
// pixels), and closes when clicked.
#include <string>

#include "client/ui/drop_shadow.h"

namespace kuv {

class THTMLHintWindow : public TDropShadow {
 public:
  static constexpr int kMargin = 5;
  static constexpr int kScreenAllowance = 250;
  static constexpr int kLongTextHeight = 200;

  const std::string& Text() const { return text_; }
  // Sizes the window to text and pops it up pointing at (x, y), a screen point.
  void Show(int x, int y, const std::string& text);
  // The body: the text's size grown by the margin on every side.
  void AdjustClientSize();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("THTMLHintWindow");
    TDropShadow::AddClassNames(names);
  }
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;

 private:
  std::string text_;
};

}  // namespace kuv
