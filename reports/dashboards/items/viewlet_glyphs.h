#pragma once
// The pictures of a portal page's item cards, 16 x 16 PNGs drawn here,
// transparent outside the drawing:
//   "IMG_VIEWLET_CLOSE"   a grey cross (the caption button closes the item)
//   "IMG_VIEWLET_CUSTOM"  a grey cog (the caption button opens the item menu)
//   "IMG_VIEWLET_HELP"    a white question mark on a blue disc (the item's hint)
#include <memory>
#include <string>

#include "platform/graphics/png_image.h"

namespace kuv::Reports {

inline constexpr int32_t kViewletGlyphSize = 16;

// nullptr for another name.
std::unique_ptr<TPngImage> ViewletGlyph(const std::string& name);

}  // namespace kuv::Reports
