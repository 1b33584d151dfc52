#pragma once
// THTMLRendererVCLCanvasAdapter: the HTML renderer's canvas over a TCanvas.
// Widths and metrics are kept per font and word for the adapter's life: a
// text measures the same words again and again, and every measurement on a
// real surface lays the text out anew.
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

#include "client/ui/html/html_canvas.h"

namespace kuv {

class THTMLRendererVCLCanvasAdapter : public IHTMLRendererCanvas {
 public:
  explicit THTMLRendererVCLCanvasAdapter(TCanvas& canvas) : canvas_(canvas) {}

  void SetFont(const TCanvasFont& font) override { canvas_.Font = font; }
  TCanvasFont& GetFont() override { return canvas_.Font; }
  void GetTextMetrics(TTextMetric& metrics) override;
  void TextExtent(const std::string& text, TPoint& size) override;
  // Spaces over a clear brush without underline or strike-out show nothing
  // and are not drawn.
  void TextOut(int32_t x, int32_t y, const std::string& text) override;

 private:
  // What changes a text's size: name, points, bold, italic.
  using TFontKey = std::tuple<std::string, int, bool, bool>;
  struct TFontMeasures {
    TTextMetric metrics;
    bool metricsKnown = false;
    std::unordered_map<std::string, TPoint> extents;
  };
  TFontMeasures& Measures();

  TCanvas& canvas_;
  std::map<TFontKey, TFontMeasures> measures_;
};

}  // namespace kuv
