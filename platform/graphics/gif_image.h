#pragma once
// TGifImage: a GIF picture, through giflib: the first frame is shown; a
// picture assigned from another kind is written with at most 256 colours.
#include "platform/graphics/graphic.h"

namespace kuv {

class TGifImage : public TRasterGraphic {
 public:
  const char* ClassName() const override { return "TGifImage"; }

 protected:
  std::unique_ptr<TCairoDC> Decode(const std::string& bytes) override;
  std::string Encode(TCairoDC& pixels) override;
};

}  // namespace kuv
