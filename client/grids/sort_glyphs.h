#pragma once
// The column menu's glyphs, drawn here: "ordc" an arrow pointing up beside
// bars growing downwards, "ordd" the arrow pointing down beside bars
// shrinking. Both 16 x 16, transparent outside the drawing.
#include <memory>
#include <string>

#include "platform/graphics/png_image.h"

namespace kuv {

// "ordc" or "ordd"; nullptr for another name.
std::unique_ptr<TPngImage> SortGlyph(const std::string& name);

}  // namespace kuv
