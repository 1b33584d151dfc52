#pragma once
// TMDOFeedBackItem: the caption window that follows the mouse while a
// portal page's item is dragged. The drag feedback window's layered,
// click-through tool window with its own picture: a red dash-dot frame two
// pixels wide around the whole window and the dragged item's caption
// centred at mid height, shown at the feedback window's opacity.
#include "reports/model/tree_dock_feedback.h"

namespace kuv::Reports {

class TMDOFeedBackItem : public TTreeDockFeedBack {
 public:
  static constexpr int kHeight = 30;

  // Remembers the rectangle (screen) and shows the window at its top-left.
  void ShowAt(const TRect& rect);
  // Shows the window topmost, without activating it, at (x, y) on the
  // screen with the remembered width and kHeight.
  void MoveTo(int32_t x, int32_t y);
  void HideWindow();
  void DrawPicture(TDeviceContext& dc) override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDOFeedBackItem");
    TTreeDockFeedBack::AddClassNames(names);
  }

 private:
  TRect shownAt_;
};

}  // namespace kuv::Reports
