#pragma once
// Sample pictures of the toolkit's drawing, written by the gallery and
// compared with reference pictures by the tests.
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/device_context.h"

namespace kuv {

struct TGallerySample {
  std::string Name;  // the PNG's file name without extension
  int Width;
  int Height;
  std::function<void(TDeviceContext&)> Draw;
};

const std::vector<TGallerySample>& GallerySamples();

}  // namespace kuv
