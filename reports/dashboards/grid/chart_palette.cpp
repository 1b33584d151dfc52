/*
 * Hands out series colours from one process-wide list, which callers may change through the
 * returned reference, so the index is worked out from its current size on each call; also picks
 * black or white text for a background.
 */
#include "reports/dashboards/grid/chart_palette.h"

#include <cstdlib>

namespace kuv {

namespace {

constexpr TColor Hex(uint32_t rgb) { return RGB(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)); }

}  // namespace

std::vector<TColor>& ChartPalette() {
  static std::vector<TColor> palette{
      Hex(0xB4D4DA), Hex(0x6CACB7), Hex(0x5E81BB), Hex(0x24C886), Hex(0x1EA670), Hex(0x1B9463), Hex(0x466AA6),
      Hex(0x4EAC48), Hex(0x365281), Hex(0x3F8B3A), Hex(0x635ACD), Hex(0x316D2E), Hex(0x453CC1), Hex(0x4E9481),
      Hex(0x3E7566), Hex(0x336053), Hex(0x3931A2), Hex(0x376495), Hex(0x26456E)};
  return palette;
}

TColor PaletteColor(int n) {
  const std::vector<TColor>& palette = ChartPalette();
  // With 19 colours h is 9: n = 3 gives |1 - 18| = 17, and n = 18 starts over at entry 0.
  const int h = static_cast<int>(palette.size()) / 2;
  // C++ division and remainder truncate towards zero, as the rule asks.
  const int i = std::abs((n / 2) % h - 2 * h * (n % 2));
  return palette.at(static_cast<size_t>(i));
}

TColor ContrastTextColor(TColor colour) {
  const TColor rgb = ColorToRGB(colour);
  const double brightness = 0.3 * GetRValue(rgb) + 0.59 * GetGValue(rgb) + 0.11 * GetBValue(rgb);
  return brightness > 127.5 ? clBlack : clWhite;
}

}  // namespace kuv
