#pragma once
// What every pane of the cube grid draws with: the default font, three grey
// shades (background, lines, dark text) and the caption of total members.
#include <string>

#include "platform/graphics/color.h"

namespace kuv {

inline constexpr const char* kCubeGridFontName = "Segoe UI";
inline constexpr int kCubeGridFontSize = 8;
// White darkened by 3 %, that by 8 %, and by 50 %.
inline constexpr TColor kBackgroundShade = RGB(248, 248, 248);
inline constexpr TColor kLineShade = RGB(229, 229, 229);
inline constexpr TColor kDarkShade = RGB(124, 124, 124);
inline constexpr const char* kTotalCaption = "Total";

}  // namespace kuv
