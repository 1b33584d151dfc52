#pragma once
// TColorPalette: a 256-entry logical palette whose twenty system entries
// (0-9 and 246-255) stay and whose others (10-245) come from text, from a
// picture's palette or from another palette. PaletteEntries is the text
// form: one line per entry, "red,green,blue,flag" in decimals.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/controls/component.h"
#include "platform/graphics/device_context.h"
#include "platform/graphics/palette.h"

namespace kuv {

enum class TPalEntryFlag : uint8_t { pcNoCollapse, pcReserved };

class TColorPalette : public TComponent {
 public:
  static constexpr int32_t kEntries = 256;

  TColorPalette();

  // One line per entry.
  std::vector<std::string> PaletteEntries() const;
  // An empty list does nothing; any other length than 256 raises "Exactly
  // 256 entries must exist"; a field that is not a number raises the
  // conversion error and leaves the palette as it was.
  void SetPaletteEntries(const std::vector<std::string>& lines);
  TPalEntryFlag PalEntryFlag() const { return flag_; }
  void SetPalEntryFlag(TPalEntryFlag flag) { flag_ = flag; }
  // Entries 10-245 come from the picture's palette (of 256 entries or more).
  void SetImagePalette(const TLogPalette& picturePalette);
  // No entry among 10-245 repeats the colour of one of the first ten.
  bool IdentityPalette() const { return BadEntries().empty(); }
  // The numbers of the entries among 10-245 that repeat one of the first ten colours.
  std::vector<std::string> BadEntries() const;
  void Assign(const TColorPalette& source);
  // The palette's picture: its entries as a 16 x 16 grid of swatches filling
  // rect, entry 0 at the top left and row by row. The twenty system entries
  // are framed in black, the others in grey, and each of BadEntries is
  // crossed out in black or white, whichever stands out on it.
  void Draw(TDeviceContext& dc, const TRect& rect) const;
  const TLogPalette& LogPalette() const { return palette_; }
  const HPALETTE& Palette() const { return handle_; }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TColorPalette");
    TComponent::AddClassNames(names);
  }

 private:
  uint8_t EntryFlag() const { return flag_ == TPalEntryFlag::pcNoCollapse ? PC_NOCOLLAPSE : PC_RESERVED; }

  TLogPalette palette_;
  HPALETTE handle_;
  TPalEntryFlag flag_ = TPalEntryFlag::pcNoCollapse;
};

// The halftone palette that palette displays (8 bits or fewer) use: the
// twenty system colours, a 6 x 6 x 6 colour cube and greys; made on first
// request and kept.
const TLogPalette& HalftonePalette();

}  // namespace kuv
