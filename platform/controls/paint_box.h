#pragma once
// TPaintBox: a control without a window that its owner paints through OnPaint.
#include <functional>

#include "platform/controls/custom_control.h"

namespace kuv {

class TPaintBox : public TGraphicControl {
 public:
  std::function<void(TPaintBox& sender)> OnPaint;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TPaintBox");
    TGraphicControl::AddClassNames(names);
  }
  void Paint() override {
    if (OnPaint) OnPaint(*this);
  }
};

}  // namespace kuv
