#pragma once
// The buttons of method frames, each drawing one of the shared frame images:
// flat buttons (lookup, execute) painted by the standard painter, and the
// hint marker drawn 8 x 8 at the left, vertically centred.
#include <memory>

#include "client/framecontrols/frame_images.h"
#include "platform/controls/custom_control.h"

namespace kuv {

class TFlatButton : public TGraphicControl {
 public:
  explicit TFlatButton(TFrameImage image) : image_(image) {}

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TFlatButton");
    TGraphicControl::AddClassNames(names);
  }
  void Paint() override;

 private:
  TFrameImageRef image_;
};

class TFlatButtonLookup : public TFlatButton {
 public:
  TFlatButtonLookup() : TFlatButton(TFrameImage::Lookup) {}

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TFlatButtonLookup");
    TFlatButton::AddClassNames(names);
  }
};

class TFlatButtonExecute : public TFlatButton {
 public:
  TFlatButtonExecute() : TFlatButton(TFrameImage::Execute) {}

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TFlatButtonExecute");
    TFlatButton::AddClassNames(names);
  }
};

class THintButton : public TGraphicControl {
 public:
  static constexpr int kImageSize = 8;

  THintButton() : image_(TFrameImage::Hint) {}

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("THintButton");
    TGraphicControl::AddClassNames(names);
  }
  void Paint() override;

 private:
  TFrameImageRef image_;
};

}  // namespace kuv
