#pragma once
// Text turned 90 degrees, reading upwards, for contexts that draw text only
// level: the text is drawn level into a scratch bitmap and its inked pixels
// are set turned onto the canvas.
#include <string>

#include "platform/graphics/canvas.h"

namespace kuv {

// The text's top edge lies along x; it starts at y and runs up, in the
// canvas's font and font colour.
void TextOutUpwards(TCanvas& canvas, int x, int y, const std::string& text);

}  // namespace kuv
