#pragma once
// One-call drawing of HTML-subset text: each routine makes a renderer for the
// call, sets the text in font and lays it all out into rect (whatever its
// height). rect comes back as the renderer leaves it: Bottom below the last
// line, Right lowered to the widest line.
#include <string>

#include "client/ui/html/html_canvas.h"

namespace kuv {

void DrawHtmlText(TCanvas& canvas, const std::string& text, const TCanvasFont& font, bool measureOnly, TRect& rect);
// With "${name}" words taken from variables.
void DrawHtmlTextEx(TCanvas& canvas, const std::string& text, const TCanvasFont& font, bool measureOnly, TRect& rect,
                    IHTMLVariables* variables);
void DrawHtmlTextOnCanvasIntf(IHTMLRendererCanvas& canvas, const std::string& text, const TCanvasFont& font,
                              bool measureOnly, TRect& rect);

}  // namespace kuv
