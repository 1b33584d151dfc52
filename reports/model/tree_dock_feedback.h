#pragma once
// TTreeDockFeedBack: the translucent floating window that shows what is
// being dragged over a dashboard: a pop-up, click-through, layered tool
// window whose picture (ARGB, the window's size) is a rounded rectangle
// with a diagonal aqua gradient, the caption centred at y 25 and an
// optional image centred at y 5, shown at an overall opacity of 170. It
// draws that picture again when its window is made, resized or its caption
// changes; a window without area draws nothing.
#include <memory>
#include <string>

#include "platform/controls/custom_control.h"
#include "platform/graphics/image_list.h"

namespace kuv::Reports {

class TTreeDockFeedBack : public TCustomControl {
 public:
  static constexpr uint8_t kOpacity = 170;
  static constexpr int kCornerRadius = 5;
  static constexpr int kTextTop = 25;
  static constexpr int kImageTop = 5;

  TTreeDockFeedBack();

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // Not owned; an index below 0 shows no image.
  void SetImages(TCustomImageList* images, int index);
  // Draws the picture into dc (the window's size); the layered window gets
  // what it draws.
  virtual void DrawPicture(TDeviceContext& dc);
  // The picture last put on the screen, or nullptr.
  std::shared_ptr<TDeviceContext> Picture();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TTreeDockFeedBack");
    TCustomControl::AddClassNames(names);
  }
  void BoundsChanged() override;
  void WndProc(TMessage& message) override;
  // The ordinary paint does nothing: the screen shows the picture.
  void Paint() override {}

 private:
  void Render();

  int imageIndex_ = -1;
  TCustomImageList* images_ = nullptr;
  std::string caption_;
};

}  // namespace kuv::Reports
