#pragma once
// RtfToHtml: rich text (RTF, Windows-1252) to the HTML subset that the
// report items and the renderer draw: paragraphs (<P>, ALIGN="RIGHT" or
// "CENTER"), lists (<UL>, <LI>), <FONT FACE COLOR SIZE> (never closed),
// <B>, <I>, <U>, <br> and <tab>. One pass that never reads past the end;
// malformed RTF is never refused: unknown control words are ignored, a
// missing hexadecimal digit counts as 0 and an unbalanced group only shifts
// the depth. Groups of "\*" and the destinations that hold no content
// (style sheet, document information, list and page-style tables) are
// skipped; font names and colours are escaped in their attributes. Format
// ends only at "\plain": a group's end does not close its bold or colour.
#include <string>
#include <string_view>

namespace kuv {

std::string RtfToHtml(std::string_view rtf);

}  // namespace kuv
