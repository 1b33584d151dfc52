#pragma once
// The rich text of a page (its memo), drawn before the page's objects: the
// memo's RTF turned into the HTML subset and laid out in the area, clipped
// to it; a plain-text memo is drawn as its lines. Without WrapToArea the
// lines may run ten times the area's width.
#include "platform/graphics/canvas.h"
#include "reports/rendering/pages/gm_page.h"

namespace kuv {

void DrawPageRichText(TCanvas& canvas, const TGmPageRtfInfo& info, int32_t ppiX, int32_t ppiY);

// The HTML subset of a memo's content.
std::string MemoHtml(const TGmRichEdit& memo);

}  // namespace kuv
