/*
 * Keeps one constant table of twenty colours, built on the first call and returned by reference,
 * so callers share it without copying; the flag byte is 0 in every entry.
 */
#include "platform/graphics/palette.h"

namespace kuv {

const std::array<TPaletteEntry, 20>& SystemPaletteEntries() {
  static const std::array<TPaletteEntry, 20> entries{{
      {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
      {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
      {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
      {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
  }};
  return entries;
}

}  // namespace kuv
