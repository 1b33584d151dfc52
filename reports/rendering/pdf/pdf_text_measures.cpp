/*
 * Answers text extents and font ascents from a per-font store, measuring on a miss. Both go
 * through Measures, which finds or creates the font's entry and leaves the font selected in
 * measure_.
 */
#include "reports/rendering/pdf/pdf_text_measures.h"

namespace kuv {

TPdfTextMeasures::TFontMeasures& TPdfTextMeasures::Measures(const TFontState& font) {
  if (!last_ || !(last_->Font == font)) {
    last_ = nullptr;
    for (auto& measures : fonts_)
      if (measures->Font == font) last_ = measures.get();
    if (!last_) {
      fonts_.push_back(std::make_unique<TFontMeasures>());
      fonts_.back()->Font = font;
      last_ = fonts_.back().get();
    }
  }
  // Set even when the entry is found, since the caller may go on to measure with it.
  measure_.State().Font = font;
  return *last_;
}

TPoint TPdfTextMeasures::Extent(const TFontState& font, const std::string& text) {
  TFontMeasures& measures = Measures(font);
  if (auto found = measures.Extents.find(text); found != measures.Extents.end()) return found->second;
  // Emptied before the insertion, so the new text is kept.
  if (measures.Extents.size() >= kMaxKept) measures.Extents.clear();
  return measures.Extents.emplace(text, measure_.TextExtent(text)).first->second;
}

int TPdfTextMeasures::Ascent(const TFontState& font) {
  TFontMeasures& measures = Measures(font);
  if (measures.Ascent < 0) measures.Ascent = measure_.TextAscent();
  return measures.Ascent;
}

}  // namespace kuv
