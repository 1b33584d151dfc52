#include "reports/rendering/md_html_renderer_canvas.h"

#include <cmath>

#include "reports/model/md_measure_dc.h"

namespace kuv::Reports {

namespace {

constexpr int32_t kScreenPpi = 96;

int32_t ScreenPixels(Extended inches) { return int32_t(std::nearbyint(double(inches) * kScreenPpi)); }

}  // namespace

void THTMLRendererCanvas::GetTextMetrics(TTextMetric& metrics) {
  TCanvas screen(&SharedMeasureDC());
  screen.Font = canvas_.Font;
  screen.Font.PixelsPerInch = kScreenPpi;
  metrics.tmAscent = screen.TextAscent();
  metrics.tmHeight = screen.TextHeight("Ag");
}

void THTMLRendererCanvas::TextExtent(const std::string& text, TPoint& size) {
  TGmValueSize& extent = canvas_.TextExtent(text);
  size.X = ScreenPixels(extent.Y.AsInches());
  size.Y = ScreenPixels(extent.X.AsInches());
}

void THTMLRendererCanvas::TextOut(int32_t x, int32_t y, const std::string& text) {
  canvas_.TextOut(text, gmPixels, x, y);
}

}  // namespace kuv::Reports
