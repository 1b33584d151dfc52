/*
 * Both measures start in WidthsOf, which finds or creates the record of the canvas's current font;
 * Bound and Exact then fill that record as characters and texts come up.
 */
#include "reports/rendering/md_text_width_bound.h"

#include <algorithm>

namespace kuv::Reports {

TTextWidthBound::TFontWidths& TTextWidthBound::WidthsOf(const TCanvasFont& font) {
  if (last_ < fonts_.size() && fonts_[last_].Font == font) return fonts_[last_];
  auto found = std::find_if(fonts_.begin(), fonts_.end(), [&](const TFontWidths& f) { return f.Font == font; });
  if (found == fonts_.end()) {
    found = fonts_.emplace(fonts_.end());
    found->Font = font;
    found->Widths.fill(-1);
  }
  // The position is kept rather than a pointer, because adding a font may move the records; a
  // reference returned here holds only until another font is added.
  last_ = size_t(found - fonts_.begin());
  return *found;
}

int32_t TTextWidthBound::Bound(TCanvas& canvas, std::string_view text) {
  std::array<int32_t, 256>& widths = WidthsOf(canvas.Font).Widths;
  int32_t bound = 0;
  for (char c : text) {
    int32_t& width = widths[uint8_t(c)];
    if (width < 0) width = canvas.TextWidth(std::string(1, c));
    // Two characters 7 and 5 pixels wide give 8 + 6 = 14; an empty text gives 0.
    bound += width + 1;
  }
  return bound;
}

int32_t TTextWidthBound::Exact(TCanvas& canvas, std::string_view text) {
  auto& exact = WidthsOf(canvas.Font).Exact;
  if (auto found = exact.find(text); found != exact.end()) return found->second;
  if (exact.size() >= kExactKept) exact.clear();
  const int32_t width = canvas.TextWidth(std::string(text));
  exact.emplace(text, width);
  return width;
}

}  // namespace kuv::Reports
