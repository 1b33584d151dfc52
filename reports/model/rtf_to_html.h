#pragma once
// RtfToHtml: rich text (RTF, Windows-1252) to the HTML subset that the
// report items and the renderer draw: paragraphs (<P>, ALIGN="RIGHT" or
// "CENTER"), lists (<UL>, <LI>), <FONT FACE COLOR SIZE> (never closed),
// <B>, <I>, <U>, <br> and <tab>. One pass; malformed RTF is never refused:
// unknown control words are ignored, a missing hexadecimal digit counts as
// 0 and an unbalanced group only shifts the depth.
#include <string>
#include <string_view>

namespace kuv {

std::string RtfToHtml(std::string_view rtf);

}  // namespace kuv
