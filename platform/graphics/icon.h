#pragma once
// TIcon: an icon file's picture (the largest of its images).
//
// Icon file: 0 u16 0 | 2 u16 type 1 | 4 u16 image count | 6 count entries of
// 16 bytes: u8 width | u8 height (0 means 256) | u8 colours | u8 0 | u16 planes |
// u16 bits | u32 bytes of the image | u32 offset of the image; each image is
// a PNG file or an icon DIB (bitmap.h).
#include "platform/graphics/graphic.h"

namespace kuv {

class TIcon : public TRasterGraphic {
 public:
  const char* ClassName() const override { return "TIcon"; }

 protected:
  std::unique_ptr<TCairoDC> Decode(const std::string& bytes) override;
  std::string Encode(TCairoDC& pixels) override;
};

}  // namespace kuv
