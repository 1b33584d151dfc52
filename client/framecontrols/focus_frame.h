#pragma once
// TFocusFrame: the frame drawn around the single-row frame that has the
// focus: on that frame's parent, 2 pixels larger on every side, behind it,
// painted by the style's painter (part "client").
#include "platform/controls/custom_control.h"

namespace kuv {

class TFocusFrame : public TGraphicControl {
 public:
  static constexpr int kOutset = 2;

  ~TFocusFrame() override;

  TWinControl* Frame() const { return frame_; }
  // Follows frame; without one the focus frame is hidden and unparented.
  void SetFrame(TWinControl* frame);

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TFocusFrame");
    TGraphicControl::AddClassNames(names);
  }
  void Notification(TComponent* component, TOperation operation) override;
  void Paint() override;

 private:
  TWinControl* frame_ = nullptr;
};

}  // namespace kuv
