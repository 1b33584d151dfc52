#pragma once
// TJpegImage: a JPEG picture, through libjpeg (quality 90 when encoding).
#include "platform/graphics/graphic.h"

namespace kuv {

class TJpegImage : public TRasterGraphic {
 public:
  static constexpr int kQuality = 90;
  const char* ClassName() const override { return "TJpegImage"; }

 protected:
  std::unique_ptr<TCairoDC> Decode(const std::string& bytes) override;
  std::string Encode(TCairoDC& pixels) override;
};

}  // namespace kuv
