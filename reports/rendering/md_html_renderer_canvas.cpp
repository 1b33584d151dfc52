#include "reports/rendering/md_html_renderer_canvas.h"

#include <algorithm>
#include <cmath>

#include "reports/model/md_measure_dc.h"

namespace kuv::Reports {

namespace {

constexpr int32_t kScreenPpi = 96;

int32_t ScreenPixels(Extended inches) { return int32_t(std::nearbyint(double(inches) * kScreenPpi)); }

}  // namespace

void THTMLRendererCanvas::KeepFont() {
  if (canvas_.Font == keptFont_) return;
  keptFont_ = canvas_.Font;
  hasMetrics_ = false;
  extents_.clear();
}

TCanvas THTMLRendererCanvas::Screen() {
  TCanvas screen(&SharedMeasureDC());
  screen.Font = canvas_.Font;
  screen.Font.PixelsPerInch = kScreenPpi;
  return screen;
}

void THTMLRendererCanvas::GetTextMetrics(TTextMetric& metrics) {
  KeepFont();
  if (!hasMetrics_) {
    TCanvas screen = Screen();
    metrics_.tmAscent = screen.TextAscent();
    metrics_.tmHeight = screen.TextHeight("Ag");
    hasMetrics_ = true;
  }
  metrics = metrics_;
}

void THTMLRendererCanvas::TextExtent(const std::string& text, TPoint& size) {
  KeepFont();
  auto kept = extents_.find(text);
  if (kept == extents_.end()) {
    TGmValueSize& extent = canvas_.TextExtent(text);
    // The wider of the face's exact width and the one the screen draws, its
    // advances hinted to whole pixels: a line laid out by either fits both.
    const int32_t width = std::max(ScreenPixels(extent.Y.AsInches()), Screen().TextWidth(text));
    kept = extents_.emplace(text, TPoint{width, ScreenPixels(extent.X.AsInches())}).first;
  }
  size = kept->second;
}

void THTMLRendererCanvas::TextOut(int32_t x, int32_t y, const std::string& text) {
  canvas_.TextOut(text, gmPixels, x, y);
}

}  // namespace kuv::Reports
