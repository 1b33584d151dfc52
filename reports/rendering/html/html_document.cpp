// The writer of the positioned HTML model. Layout of the document, one line
// each (CR LF between lines is the stream writer's):
//   <Html> / <head> / <meta ... charset=windows-1252"> / </head> / "  <body>"
//   per page: <div style="position: relative; top: Tpx; width: Wpx;">
//             one "<Div style="position: absolute; ...">caption</Div>" per tag
//             </Div>            (the first page's top is 5, each next one
//                                lies lower by the height of the one before)
//   "  </body>" / </Html>
// A tag's declarations, in order: border sides (top, right, bottom, left),
// " z-index: N; ", left, top, height, width (each only when > 0), overflow,
// background (unless white), font (then its colour unless black), alignment.
#include "reports/rendering/html/html_document.h"

#include <array>
#include <cstdio>
#include <utility>

#include "platform/values/number_format.h"

namespace kuv::Reports::Html {
namespace {

// Windows-1252 accented letters and their named entities.
constexpr std::array<std::pair<unsigned char, const char*>, 26> kEntities{{
    {192, "&Agrave;"}, {193, "&Aacute;"}, {194, "&Acirc;"},  {195, "&Atilde;"}, {199, "&Ccedil;"}, {201, "&Eacute;"},
    {202, "&Ecirc;"},  {205, "&Iacute;"}, {211, "&Oacute;"}, {212, "&Ocirc;"},  {213, "&Otilde;"}, {218, "&Uacute;"},
    {220, "&Uuml;"},   {224, "&agrave;"}, {225, "&aacute;"}, {226, "&acirc;"},  {227, "&atilde;"}, {231, "&ccedil;"},
    {233, "&eacute;"}, {234, "&ecirc;"},  {237, "&iacute;"}, {243, "&oacute;"}, {244, "&ocirc;"},  {245, "&otilde;"},
    {250, "&uacute;"}, {252, "&uuml;"},
}};

const char* AccentEntity(unsigned char c) {
  for (const auto& [code, entity] : kEntities)
    if (code == c) return entity;
  return nullptr;
}

const char* MarkupEntity(char c, bool inAttribute) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return inAttribute ? nullptr : "&gt;";
    case '"': return inAttribute ? "&quot;" : nullptr;
  }
  return nullptr;
}

// A font name inside the double-quoted style attribute.
std::string AttributeText(const std::string& text) {
  std::string out;
  for (char c : text) {
    const char* entity = MarkupEntity(c, true);
    out += entity ? entity : std::string(1, c);
  }
  return out;
}

constexpr const char* kBorderStyles[] = {"none",   "hidden", "dotted", "dashed", "solid",
                                         "double", "groove", "ridge",  "inset",  "outset"};
constexpr const char* kBorderWidths[] = {"thin", "medium", "thick", "1px"};
constexpr const char* kAligns[] = {"left", "right", "center", "justify"};

std::string Length(const char* property, Extended value) {
  return value > 0 ? std::string(" ") + property + ": " + HtmlNumber(value) + "px; " : std::string();
}

}  // namespace

std::string HtmlNumber(Extended value) {
  std::string text = FormatFloat("0.000000000000000", static_cast<double>(value));
  if (const size_t comma = text.find(','); comma != std::string::npos) text[comma] = '.';
  return text;
}

std::string HtmlColor(TColor color) {
  const auto rgb = static_cast<uint32_t>(ColorToRGB(color));
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
  return text;
}

std::string CaptionEntities(const std::string& caption) {
  std::string out;
  out.reserve(caption.size());
  for (char c : caption) {
    const char* entity = MarkupEntity(c, false);
    if (!entity) entity = AccentEntity(static_cast<unsigned char>(c));
    out += entity ? entity : std::string(1, c);
  }
  return out;
}

std::string TBorder::CodeHTML() const {
  const std::pair<bool, const char*> sides[] = {
      {Top, "border-top"}, {Right, "border-right"}, {Bottom, "border-bottom"}, {Left, "border-left"}};
  std::string text;
  for (const auto& [drawn, name] : sides)
    if (drawn)
      text += std::string(name) + ":" + kBorderStyles[static_cast<int>(Style)] + " " +
              kBorderWidths[static_cast<int>(Width)] + " " + HtmlColor(Color) + ";";
  return text;
}

std::string TText::CodeHTML() const {
  std::string text = std::string("text-align: ") + kAligns[static_cast<int>(Align)] + ";";
  if (Align == TTextAlign::taLeft) text += " padding-left: 3px;";
  return text;
}

std::string THtmlFont::CodeHTML() const {
  std::string text = std::string("font: ") + (Font.Italic ? "italic" : "normal") + " normal " +
                     (Font.Bold ? "bold" : "normal") + " " + std::to_string(Font.Size) + "pt  " +
                     AttributeText(Font.Name) + ";";
  if (ColorToRGB(Font.Color) != clBlack) text += " color: " + HtmlColor(Font.Color) + "; ";
  return text;
}

std::string TStyle::CodeHTML() const {
  std::string declarations = Border.CodeHTML();
  if (ZIndex > 0) declarations += " z-index: " + std::to_string(ZIndex) + "; ";
  declarations += Length("left", Left) + Length("top", Top) + Length("height", Height) + Length("width", Width);
  declarations += OverFlow == TOverFlow::ofAuto ? " overflow:auto; " : " overflow:hidden; ";
  if (Background != clWhite) declarations += " background-color: " + HtmlColor(Background) + "; ";
  declarations += Font.CodeHTML() + Text.CodeHTML();
  return declarations.empty() ? std::string() : "style=\"position: absolute; " + declarations + "\"";
}

std::string TTag::CodeHTML() const { return "<Div " + Style.CodeHTML() + ">" + CaptionEntities(Caption) + "</Div>"; }

std::vector<std::string> THtml::CodeHTML() const {
  std::vector<std::string> lines{"<Html>", "<head>",
                                 "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">",
                                 "</head>", "  <body>"};
  Extended top = 5;
  for (const TPage& page : Pages) {
    lines.push_back("<div style=\"position: relative; top: " + HtmlNumber(top) + "px; width: " +
                    HtmlNumber(page.Width) + "px;\">");
    for (const TTag& tag : page.Tags) lines.push_back(tag.CodeHTML());
    lines.push_back("</Div>");
    top += page.Height;
  }
  lines.push_back("  </body>");
  lines.push_back("</Html>");
  return lines;
}

}  // namespace kuv::Reports::Html
