#pragma once
// The combo box's scroll button as the platform draws it: a raised button
// face (sunken while pushed) with a small arrow pointing down, grey when
// inactive.
#include "platform/graphics/canvas.h"

namespace kuv {

void DrawComboButton(TCanvas& canvas, const TRect& rect, bool pushed, bool inactive);

}  // namespace kuv
