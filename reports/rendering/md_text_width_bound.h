#pragma once
// TTextWidthBound: a quick upper bound of a one-line text's width on a
// canvas: the sum of its characters' widths, each character measured alone
// once per font, plus a pixel per character. Shaping a line as a whole only
// ever narrows it (ligatures, kerning of less than a pixel per pair) and
// rounds each advance as the single character's, so the bound is never
// below the exact measure; a text whose bound fits needs no exact measure.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/canvas.h"

namespace kuv::Reports {

class TTextWidthBound {
 public:
  // In the canvas's current font.
  int32_t Bound(TCanvas& canvas, std::string_view text);

 private:
  struct TFontWidths {
    TCanvasFont Font;
    std::array<int32_t, 256> Widths;  // -1: not measured yet
  };
  TFontWidths& WidthsOf(const TCanvasFont& font);

  std::vector<TFontWidths> fonts_;
  // The font asked last: a row's cells mostly share one.
  size_t last_ = 0;
};

}  // namespace kuv::Reports
