#pragma once
// THintLabel: a field's hint as a speech bubble: a body in the info colour
// with a 10-pixel tail under its bottom-left corner, outlined with cut
// corners, and the caption in the HTML subset inside it.
#include "client/framecontrols/custom_label.h"

namespace kuv {

class THintLabel : public TCustomLabel {
 public:
  static constexpr int kTailHeight = 10;

  // The height the label needs for its caption within rect's width.
  int GetHeight(const TRect& rect);
  void Paint() override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("THintLabel");
    TCustomLabel::AddClassNames(names);
  }
};

}  // namespace kuv
