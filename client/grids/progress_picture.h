#pragma once
// The data grid's progress pictures "prog1" to "prog4": 16 x 16 drawings of
// eight dots in a ring, the darkest pair turning a quarter per picture.
#include <string>

#include "platform/graphics/device_context.h"

namespace kuv {

constexpr int kProgressPictureSize = 16;

// "prog" followed by (counter mod 4) + 1.
std::string ProgressPictureName(int counter);
// Draws picture n (1 to 4) with its top-left corner at (left, top).
void DrawProgressPicture(TDeviceContext& dc, int left, int top, int n);

}  // namespace kuv
