// The document renderer's side of the page frame: the settings of the
// run, the header and footer routines the preview calls for each page, and
// the end text after the last record.
#include <cmath>

#include "platform/config/registry.h"
#include "platform/text/cp1252.h"
#include "reports/model/md_master_page_layout.h"
#include "reports/model/md_pages_layout.h"
#include "reports/model/rtf_to_html.h"
#include "reports/rendering/md_doc_renderer.h"
#include "reports/rendering/md_html_renderer_canvas.h"

namespace kuv::Reports {

void TMDDocRenderer::ReadFrameSettings() {
  if (!Frame) Frame = std::make_unique<TMDPageFrame>(*Preview);
  TRegistry registry;
  Frame->Settings = LoadFrameSettings(registry);
  Frame->ShowHeader = MasterPage().ShowHeader;
  ApplyShowOptions(Frame->Settings, MasterPage().ShowHeader, MasterPage().ShowFooter);
}

void TMDDocRenderer::SetupPageFrame() {
  ReadFrameSettings();
  Frame->Title = Title;
  Frame->Parameters = PromptInfo().Description;
  Frame->Setup();
}

void TMDDocRenderer::DrawHeader(TGmPreview&, TGmValueRect& rect, TGmCanvas& canvas) {
  if (!Frame) return;
  Frame->QueryTime = QueryTime;
  Frame->DrawHeader(rect, canvas);
}

void TMDDocRenderer::DrawFooter(TGmPreview&, TGmValueRect& rect, TGmCanvas& canvas) {
  if (Frame) Frame->DrawFooter(rect, canvas);
}

void TMDDocRenderer::DrawEndText(int32_t y) {
  const std::string& rtf = GetDocument()->EndText();
  if (rtf.empty()) return;
  std::string html;
  try {
    html = RtfToHtml(rtf);
  } catch (const std::exception& error) {
    html = "Erro decodificando texto de fim de documento:" + std::string(error.what());
  }
  TGmCanvas& canvas = Preview->Canvas();
  TCanvasFont font;
  font.Name = "Tahoma";
  font.Points = 8;
  font.Color = clBlack;
  const int32_t width = int32_t(std::nearbyint(double(Preview->BodyWidth(gmPixels))));
  THTMLRendererCanvas target(canvas);
  TSimpleHtmlRenderer text;
  text.SetJoinWords(true);
  TRect box{0, y, width, BodyBottom};
  text.SetText(html, font);
  text.RenderTo(target, box, false, true);
  int32_t top = HeaderHeightPixels();
  // Only a page with something above the text: an empty body holds it from its top.
  if (box.Bottom > BodyBottom && y > top) {
    NewPage(false, true, false);
    y = top = HeaderHeightPixels();
  }
  text.SetText(html, font);
  // A text longer than a body goes on on the pages that follow.
  for (bool stop = true;;) {
    box = {0, y, width, BodyBottom};
    if (text.RenderTo(target, box, stop, false)) return;
    // A line taller than a whole body is drawn as it is, past the bottom.
    if (box.Bottom == y && y == top) {
      stop = false;
      continue;
    }
    NewPage(false, true, false);
    y = top = HeaderHeightPixels();
  }
}

}  // namespace kuv::Reports
