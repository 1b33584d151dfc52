#pragma once
// TTextWidthBound: a quick upper bound of a one-line text's width on a
// canvas: the sum of its characters' widths, each character measured alone
// once per font, plus a pixel per character. Shaping a line as a whole only
// ever narrows it (ligatures, kerning of less than a pixel per pair) and
// rounds each advance as the single character's, so the bound is never
// below the exact measure; a text whose bound fits needs no exact measure.
// The exact measures taken are kept too, per font and text.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/graphics/canvas.h"

namespace kuv::Reports {

class TTextWidthBound {
 public:
  // In the canvas's current font.
  int32_t Bound(TCanvas& canvas, std::string_view text);
  // The exact width, measured once for each font and text: the texts whose
  // bound is too wide for their cell (the long names) come again row after row.
  int32_t Exact(TCanvas& canvas, std::string_view text);

 private:
  // Past so many texts of a font the measured ones are dropped.
  static constexpr size_t kExactKept = 4096;
  struct TTextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };
  struct TFontWidths {
    TCanvasFont Font;
    std::array<int32_t, 256> Widths;  // -1: not measured yet
    std::unordered_map<std::string, int32_t, TTextHash, std::equal_to<>> Exact;
  };
  TFontWidths& WidthsOf(const TCanvasFont& font);

  std::vector<TFontWidths> fonts_;
  // The font asked last: a row's cells mostly share one.
  size_t last_ = 0;
};

}  // namespace kuv::Reports
