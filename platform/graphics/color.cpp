#include "platform/graphics/color.h"

#include <array>

namespace kuv {

namespace {

// Indices 0..30 of the platform's system colour table, classic scheme.
constexpr std::array<TColor, 31> kSystemColorTable = {
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240), RGB(192, 192, 192), RGB(49, 106, 197),
    RGB(236, 233, 216)};

}  // namespace

TColor ColorToRGB(TColor color) {
  if (color == clNone) return clWhite;
  if ((uint32_t(color) & 0xFF000000u) == 0xFF000000u) {
    uint32_t index = uint32_t(color) & 0xFFu;
    return index < kSystemColorTable.size() ? kSystemColorTable[index] : clBlack;
  }
  return color & 0x00FFFFFF;
}

}  // namespace kuv
