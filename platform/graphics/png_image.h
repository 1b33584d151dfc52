#pragma once
// TPngImage: a PNG picture, through libpng.
#include "platform/graphics/graphic.h"

namespace kuv {

class TPngImage : public TRasterGraphic {
 public:
  const char* ClassName() const override { return "TPngImage"; }

 protected:
  std::unique_ptr<TCairoDC> Decode(const std::string& bytes) override;
  std::string Encode(TCairoDC& pixels) override;
};

}  // namespace kuv
