#pragma once
// Animated buttons: a normal image that turns into its hover image while the
// pointer is over the button. A move over it starts a 100 ms timer that
// watches the pointer and puts the normal image back once it has left.
// The close and add buttons of method frames.
#include "client/framecontrols/frame_images.h"
#include "platform/controls/custom_control.h"
#include "platform/controls/timer.h"

namespace kuv {

class TAnimatedButton : public TGraphicControl {
 public:
  static constexpr uint32_t kHoverInterval = 100;

  TAnimatedButton(TFrameImage normal, TFrameImage hover);

  bool Hover() const { return hover_; }
  const TTimer& HoverTimer() const { return timer_; }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TAnimatedButton");
    TGraphicControl::AddClassNames(names);
  }
  // Where the image is drawn.
  virtual TRect ImageRect() const { return {0, 0, 5, 5}; }
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void Paint() override;

 private:
  void CheckPointer();

  TFrameImageRef normal_, hover_image_;
  TTimer timer_;
  bool hover_ = false;
};

class TCloseButton : public TAnimatedButton {
 public:
  TCloseButton() : TAnimatedButton(TFrameImage::Close, TFrameImage::CloseBlack) {}

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TCloseButton");
    TAnimatedButton::AddClassNames(names);
  }
  TRect ImageRect() const override { return {0, 0, 10, 10}; }
};

class TAddButton : public TAnimatedButton {
 public:
  TAddButton();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TAddButton");
    TAnimatedButton::AddClassNames(names);
  }
  TRect ImageRect() const override { return {0, 0, 20, 20}; }
};

}  // namespace kuv
