#pragma once
// The text of an HTML body as a reader sees it, in place of the Windows HTML
// document object's inner text: libxml2's HTML parser (no network, no DTD)
// reads the page, and the text of its body comes out with blanks collapsed,
// each block element and <br> ending a line (CR LF), scripts and styles left
// out. Texts are Windows-1252.
#include <string>

namespace kuv {

std::string HtmlToPlainText(const std::string& html);

}  // namespace kuv
