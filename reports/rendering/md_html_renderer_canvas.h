#pragma once
// THTMLRendererCanvas: the HTML-subset renderer's canvas over the page
// canvas, so that text flows and end texts become page objects. Sizes are
// pixels at 96 per inch. A text is laid out word by word, so the bridge
// keeps the metrics and word extents of the font in use: most words and
// every space recur.
#include <string>
#include <unordered_map>

#include "client/ui/html/html_canvas.h"
#include "reports/rendering/pages/gm_canvas.h"

namespace kuv::Reports {

class THTMLRendererCanvas : public IHTMLRendererCanvas {
 public:
  // The canvas is lent.
  explicit THTMLRendererCanvas(TGmCanvas& canvas) : canvas_(canvas) {}

  void SetFont(const TCanvasFont& font) override { canvas_.SetFont(font); }
  TCanvasFont& GetFont() override { return canvas_.Font; }
  // Of the canvas font on the screen measuring context.
  void GetTextMetrics(TTextMetric& metrics) override;
  // Width first, then height, from the canvas's height-first extent.
  void TextExtent(const std::string& text, TPoint& size) override;
  void TextOut(int32_t x, int32_t y, const std::string& text) override;

 private:
  // Drops what was kept when the canvas font is no longer the one measured.
  void KeepFont();
  // A canvas on the screen measuring context in the canvas font.
  TCanvas Screen();

  TGmCanvas& canvas_;
  TCanvasFont keptFont_;
  bool hasMetrics_ = false;
  TTextMetric metrics_;
  std::unordered_map<std::string, TPoint> extents_;
};

}  // namespace kuv::Reports
