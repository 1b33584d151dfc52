#include "platform/graphics/image_list.h"

#include "platform/core/exception.h"

namespace kuv {

void TCustomImageList::SetSize(int width, int height) {
  if (width < 1 || height < 1) throw Exception("Invalid image size");
  width_ = width;
  height_ = height;
  images_.clear();
}

int TCustomImageList::Add(TDeviceContext& picture, const TRect& sourceRect) {
  auto image = std::make_unique<TCairoDC>(width_, height_, true);
  image->StretchRect(picture, sourceRect, {0, 0, width_, height_});
  images_.push_back(std::move(image));
  return Count() - 1;
}

void TCustomImageList::Draw(TDeviceContext& dc, int x, int y, int index) {
  if (index < 0 || index >= Count()) return;
  dc.AlphaBlend(*images_[size_t(index)], {0, 0, width_, height_}, {x, y, x + width_, y + height_}, 255);
}

}  // namespace kuv
