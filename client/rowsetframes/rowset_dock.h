#pragma once
// The tool strip of a rowset frame: an upright strip 25 pixels wide with the
// buttons Anterior, Próximo, Inserir and Apagar (tags 0 to 3, images
// "FRAME_BUTTON1" to "FRAME_BUTTON4") and below them the position item, the
// text that tells which row of how many is shown.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/framecontrols/frame_images.h"
#include "platform/controls/custom_control.h"

namespace kuv {

// A plain button of the strip: its image (10 x 10) centred, pushed in by a
// pixel with a frame while the mouse holds it down.
class TRowsetDockButton : public TGraphicControl {
 public:
  static constexpr int kImageSize = 10;

  TRowsetDockButton(TFrameImage image, int tag, std::string hint)
      : Tag(tag), Hint(std::move(hint)), image_(image) {}
  const int Tag;
  const std::string Hint;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TRowsetDockButton");
    TGraphicControl::AddClassNames(names);
  }
  void Paint() override;

 private:
  TFrameImageRef image_;
};

// A caption centred on one line, clipped to the item.
class TRowsetPositionItem : public TGraphicControl {
 public:
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TRowsetPositionItem");
    TGraphicControl::AddClassNames(names);
  }
  void Paint() override;

 private:
  std::string caption_;
};

class TRowsetDock : public TCustomControl {
 public:
  static constexpr int kWidth = 25;
  static constexpr int kButtonCount = 4;

  TRowsetDock();
  ~TRowsetDock() override;

  TRowsetDockButton& Button(int tag) const { return *buttons_.at(static_cast<size_t>(tag)); }
  TRowsetPositionItem& Position() { return position_; }
  // A button was clicked: its tag.
  std::function<void(int tag)> OnButtonClick;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TRowsetDock");
    TCustomControl::AddClassNames(names);
  }
  void Paint() override;

 private:
  std::vector<std::unique_ptr<TRowsetDockButton>> buttons_;
  TRowsetPositionItem position_;
};

}  // namespace kuv
