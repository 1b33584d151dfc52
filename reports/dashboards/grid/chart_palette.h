#pragma once
// The cube grid's 19 chart colours, and the colour of text on a background.
#include <vector>

#include "platform/graphics/color.h"

namespace kuv {

// The process's palette, filled with the 19 colours on first use; adding
// appends, clearing empties it.
std::vector<TColor>& ChartPalette();
// Series n: even n run through entries 0 to 8, odd n through 18 down to 10,
// so neighbouring series take colours from opposite ends. Not for an empty palette.
TColor PaletteColor(int n);
// Black on a bright colour (0.3 R + 0.59 G + 0.11 B above 127.5), else white.
TColor ContrastTextColor(TColor colour);

}  // namespace kuv
