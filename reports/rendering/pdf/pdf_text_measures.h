#pragma once
// TPdfTextMeasures: the extents of texts and the ascents of fonts as the
// platform's replay measures them, kept for the whole file. The pages of a
// report repeat their texts (dates, names, captions) page after page, and a
// right-aligned text is measured to place it and again for its background:
// each is laid out once per file, not once per page and use. The measures
// kept are bounded: past kMaxKept texts of a font they start over.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/graphics/cairo_dc.h"

namespace kuv {

class TPdfTextMeasures {
 public:
  static constexpr size_t kMaxKept = 16384;

  TPoint Extent(const TFontState& font, const std::string& text);
  int Ascent(const TFontState& font);

 private:
  struct TFontMeasures {
    TFontState Font;
    int Ascent = -1;  // -1 unmeasured
    std::unordered_map<std::string, TPoint> Extents;
  };
  TFontMeasures& Measures(const TFontState& font);

  TCairoDC measure_{1, 1};
  std::vector<std::unique_ptr<TFontMeasures>> fonts_;
  TFontMeasures* last_ = nullptr;
};

}  // namespace kuv
