#pragma once
// The record editor's tool-bar glyphs, drawn here, 16 x 16 and transparent
// outside the drawing, by button: a plus (insert), a cross (delete), a
// triangle up (prior) and down (next), an arrow into a tray (fetch), a
// column, a row and the whole of a small table filled (the three fills), a
// ticked and an empty box (tick all, clear all).
#include <memory>

#include "platform/graphics/png_image.h"

namespace kuv {

// The glyph of the button at that place of the tool bar (0-9); nullptr for another.
std::unique_ptr<TPngImage> RecordEditorGlyph(int button);

}  // namespace kuv
