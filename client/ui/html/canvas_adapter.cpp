/*
 * Measures and draws text on a TCanvas, asking the surface for a size or metrics only when they
 * are not yet kept. Measures() picks the store by the canvas's current font, so the font must be
 * set before measuring.
 */
#include "client/ui/html/canvas_adapter.h"

namespace kuv {

THTMLRendererVCLCanvasAdapter::TFontMeasures& THTMLRendererVCLCanvasAdapter::Measures() {
  const TCanvasFont& font = canvas_.Font;
  return measures_[TFontKey{font.Name, font.Points, font.Bold, font.Italic}];
}

void THTMLRendererVCLCanvasAdapter::GetTextMetrics(TTextMetric& metrics) {
  TFontMeasures& measures = Measures();
  if (!measures.metricsKnown) {
    measures.metrics.tmAscent = canvas_.TextAscent();
    measures.metrics.tmHeight = canvas_.TextHeight("Ag");
    measures.metricsKnown = true;
  }
  metrics = measures.metrics;
}

void THTMLRendererVCLCanvasAdapter::TextExtent(const std::string& text, TPoint& size) {
  auto& extents = Measures().extents;
  auto found = extents.find(text);
  if (found == extents.end()) found = extents.emplace(text, canvas_.TextExtent(text)).first;
  size = found->second;
}

void THTMLRendererVCLCanvasAdapter::TextOut(int32_t x, int32_t y, const std::string& text) {
  const TCanvasFont& font = canvas_.Font;
  // Empty text also counts as invisible, since the search finds no other character.
  const bool invisible = canvas_.Brush.Style == TBrushStyle::bsClear && !font.Underline && !font.StrikeOut &&
                         text.find_first_not_of(' ') == std::string::npos;
  if (!invisible) canvas_.TextOut(x, y, text);
}

}  // namespace kuv
