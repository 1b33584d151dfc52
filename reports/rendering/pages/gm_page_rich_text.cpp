/*
 * Turns a memo's content into one HTML form, whether it began as RTF or plain text, so a single
 * layout routine can draw both. Drawing does nothing without a memo or a device, and the clip it
 * sets is undone before it returns.
 */
#include "reports/rendering/pages/gm_page_rich_text.h"

#include "client/ui/html/draw_html_text.h"
#include "reports/model/rtf_to_html.h"
#include "reports/rendering/pages/gm_font.h"
#include "reports/rendering/pages/gm_memo_list.h"

namespace kuv {

namespace {

// Plain text as the HTML subset: markup characters escaped, lines broken.
std::string PlainHtml(const std::string& text) {
  std::string html;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A CR LF pair gives one break, because the carriage return is dropped.
    if (c == '&') html += "&amp;";
    else if (c == '<') html += "&lt;";
    else if (c == '>') html += "&gt;";
    else if (c == '\n') html += "<br>";
    else if (c != '\r') html += c;
  }
  return html;
}

}  // namespace

std::string MemoHtml(const TGmRichEdit& memo) {
  return TGmCustomMemoList::IsRichText(memo) ? RtfToHtml(memo.Content) : PlainHtml(memo.Content);
}

void DrawPageRichText(TCanvas& canvas, const TGmPageRtfInfo& info, int32_t ppiX, int32_t ppiY) {
  if (!info.Memo || !canvas.Handle()) return;
  TRect area = ToDevice(info.Area.AsExtRect(), ppiX, ppiY);
  TRect layout = area;
  // Only the layout widens: an area from 100 to 300 lays out to 2100, while the clip below stays
  // at 300.
  if (!info.WrapToArea) layout.Right = area.Left + 10 * area.Width();
  TCanvasFont font = ArialFont(10);
  font.PixelsPerInch = ppiX;
  TDeviceContext& dc = *canvas.Handle();
  dc.SaveDC();
  dc.IntersectClipRect(area);
  canvas.Brush.Style = TBrushStyle::bsClear;
  DrawHtmlText(canvas, MemoHtml(*info.Memo), font, false, layout);
  dc.RestoreDC();
}

}  // namespace kuv
