#include "reports/rendering/md_text_width_bound.h"

#include <algorithm>

namespace kuv::Reports {

TTextWidthBound::TFontWidths& TTextWidthBound::WidthsOf(const TCanvasFont& font) {
  auto found = std::find_if(fonts_.begin(), fonts_.end(), [&](const TFontWidths& f) { return f.Font == font; });
  if (found != fonts_.end()) return *found;
  TFontWidths& added = fonts_.emplace_back();
  added.Font = font;
  added.Widths.fill(-1);
  return added;
}

int32_t TTextWidthBound::Bound(TCanvas& canvas, std::string_view text) {
  std::array<int32_t, 256>& widths = WidthsOf(canvas.Font).Widths;
  int32_t bound = 0;
  for (char c : text) {
    int32_t& width = widths[uint8_t(c)];
    if (width < 0) width = canvas.TextWidth(std::string(1, c));
    bound += width + 1;
  }
  return bound;
}

}  // namespace kuv::Reports
