/*
 * Draws or measures HTML-subset text in one call, on a TCanvas or on a canvas the caller supplies.
 * A TCanvas is first wrapped in an adapter, and both ways end in RenderHtmlOnce.
 */
#include "client/ui/html/draw_html_text.h"

#include "client/ui/html/canvas_adapter.h"
#include "client/ui/html/simple_html_renderer.h"

namespace kuv {

namespace {

void RenderHtmlOnce(IHTMLRendererCanvas& canvas, const std::string& text, const TCanvasFont& font, bool measureOnly,
                    TRect& rect, IHTMLVariables* variables) {
  TSimpleHtmlRenderer renderer;
  renderer.SetVariables(variables);
  renderer.SetText(text, font);
  // Without stopping at the bottom a single call lays out the whole text, so the answer is not
  // needed.
  renderer.RenderTo(canvas, rect, false, measureOnly);
}

}  // namespace

void DrawHtmlText(TCanvas& canvas, const std::string& text, const TCanvasFont& font, bool measureOnly, TRect& rect) {
  DrawHtmlTextEx(canvas, text, font, measureOnly, rect, nullptr);
}

void DrawHtmlTextEx(TCanvas& canvas, const std::string& text, const TCanvasFont& font, bool measureOnly, TRect& rect,
                    IHTMLVariables* variables) {
  // Measurements are kept for this call only.
  THTMLRendererVCLCanvasAdapter adapter(canvas);
  RenderHtmlOnce(adapter, text, font, measureOnly, rect, variables);
}

void DrawHtmlTextOnCanvasIntf(IHTMLRendererCanvas& canvas, const std::string& text, const TCanvasFont& font,
                              bool measureOnly, TRect& rect) {
  RenderHtmlOnce(canvas, text, font, measureOnly, rect, nullptr);
}

}  // namespace kuv
