/*
 * Keeps each added picture as its own raster of the list's size, so Draw blends it without
 * scaling. AddMasked clears pixels in the copy that Add has just stored, leaving the source
 * picture alone.
 */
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

int TCustomImageList::AddMasked(TDeviceContext& picture, const TRect& sourceRect, TColor mask) {
  const int index = Add(picture, sourceRect);
  TCairoDC& image = *images_[size_t(index)];
  // Pixels are 0xAARRGGBB, so a mask of RGB(255, 0, 255) is sought as 0xFFFF00FF. The match is
  // exact and runs on the scaled copy.
  const uint32_t opaque = 0xFF000000u | (uint32_t(GetRValue(mask)) << 16) | (uint32_t(GetGValue(mask)) << 8) |
                          GetBValue(mask);
  uint32_t* pixels = image.Pixels();
  for (size_t i = 0, n = size_t(width_) * size_t(height_); i < n; ++i)
    if (pixels[i] == opaque) pixels[i] = 0;  // premultiplied: see-through is all zero
  // The loop wrote straight into the pixel memory, so the raster has to be told.
  image.PixelsChanged();
  return index;
}

void TCustomImageList::Draw(TDeviceContext& dc, int x, int y, int index) {
  if (index < 0 || index >= Count()) return;
  dc.AlphaBlend(*images_[size_t(index)], {0, 0, width_, height_}, {x, y, x + width_, y + height_}, 255);
}

}  // namespace kuv
