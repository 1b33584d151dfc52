#pragma once
// TCustomImageList: pictures of one size kept in order and drawn by index
// with their transparency.
#include <memory>
#include <vector>

#include "platform/controls/component.h"
#include "platform/graphics/cairo_dc.h"

namespace kuv {

class TCustomImageList : public TComponent {
 public:
  // Raises "Invalid image size" below 1 pixel; clears the list, as the pictures no longer fit.
  void SetSize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Count() const { return static_cast<int>(images_.size()); }
  // Takes a copy of the picture, scaled to the list's size; answers its index.
  int Add(TDeviceContext& picture, const TRect& sourceRect);
  // The same, with every pixel of the mask colour left see-through.
  int AddMasked(TDeviceContext& picture, const TRect& sourceRect, TColor mask);
  // Draws picture index with its top-left corner at (x, y); an index out of
  // the list draws nothing.
  void Draw(TDeviceContext& dc, int x, int y, int index);

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TCustomImageList");
    TComponent::AddClassNames(names);
  }

 private:
  int width_ = 16;
  int height_ = 16;
  std::vector<std::unique_ptr<TCairoDC>> images_;
};

}  // namespace kuv
