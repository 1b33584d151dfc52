#pragma once
// Logical palettes as data: a version and up to 256 entries of red, green,
// blue and a flag byte. Nothing draws through them on a true-colour surface;
// a palette "handle" is an immutable copy of the entries, made from them.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace kuv {

struct TPaletteEntry {
  uint8_t Red = 0, Green = 0, Blue = 0, Flags = 0;
  friend bool operator==(const TPaletteEntry&, const TPaletteEntry&) = default;
};

// Entry flags.
constexpr uint8_t PC_RESERVED = 1;
constexpr uint8_t PC_NOCOLLAPSE = 4;

struct TLogPalette {
  uint16_t Version = 0x300;
  std::vector<TPaletteEntry> Entries;
};

using HPALETTE = std::shared_ptr<const TLogPalette>;

inline HPALETTE CreatePalette(const TLogPalette& palette) { return std::make_shared<const TLogPalette>(palette); }

// The system palette's twenty static colours: the first ten, then the last ten.
const std::array<TPaletteEntry, 20>& SystemPaletteEntries();

}  // namespace kuv
