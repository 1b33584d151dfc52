#pragma once
// A small object model of a positioned HTML document and its writer: pages
// of absolutely placed division elements, each with its style (border,
// position, size, background, font, alignment). CodeHTML of each part is
// its text; THtml::CodeHTML gives the document as lines.
//
// The text is what the report server has always written (15-decimal pixel
// values, "#RRGGBB" colours, the style order below), with two additions:
// "&", "<" and ">" in captions and "&", "\"" and "<" in the font name become
// entities, so report data cannot inject markup; and a font colour other
// than black follows the font declaration as " color: #RRGGBB; ".
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/color.h"

namespace kuv::Reports::Html {

using Extended = long double;

enum class TTagType { ttDiv };
enum class TBorderWidth { bwThin, bwMedium, bsThick, bwLength };
enum class TBorderStyle1 { bsNone, bsHidden, bsDotted, bsDashed, bsSolid, bsDouble, bsGroove, bsRidge, bsInset, bsOutset };
enum class TTextAlign { taLeft, taRight, taCenter, taJustify };
enum class TPosition { poAbsolute };
enum class TOverFlow { ofAuto, ofHidden };

// A length with 15 decimals and "." whatever the locale.
std::string HtmlNumber(Extended value);
// "#RRGGBB" of the colour, system colours resolved.
std::string HtmlColor(TColor color);
// The caption as written: markup characters, then the accented letters, as entities.
std::string CaptionEntities(const std::string& caption);

struct TBorder {
  TBorderWidth Width = TBorderWidth::bwThin;
  TBorderStyle1 Style = TBorderStyle1::bsSolid;
  TColor Color = clBlack;
  bool Top = false, Right = false, Bottom = false, Left = false;
  std::string CodeHTML() const;
};

struct TText {
  TTextAlign Align = TTextAlign::taLeft;
  std::string CodeHTML() const;
};

// The class library's font as the page objects carry it; a tag without a
// font of its own (lines, rectangles) keeps the default.
struct TFontSpec {
  std::string Name = "Tahoma";
  int32_t Size = 8;  // points
  bool Bold = false, Italic = false;
  TColor Color = clBlack;
};

struct THtmlFont {
  TFontSpec Font;
  std::string CodeHTML() const;
};

struct TStyle {
  TBorder Border;
  TPosition Position = TPosition::poAbsolute;
  int32_t ZIndex = 1;
  Extended Left = 0, Top = 0, Height = 0, Width = 0;  // pixels; 0 is not written
  TColor Background = clWhite;
  TText Text;
  THtmlFont Font;
  TOverFlow OverFlow = TOverFlow::ofAuto;
  std::string CodeHTML() const;
};

struct TTag {
  TTagType TagType = TTagType::ttDiv;
  TStyle Style;
  std::string Caption;
  std::string CodeHTML() const;
};

struct TPage {
  std::vector<TTag> Tags;
  Extended Height = 0, Width = 0;  // pixels
  TColor Color = clWhite;          // kept, not written
};

class THtml {
 public:
  std::vector<TPage> Pages;
  std::vector<std::string> CodeHTML() const;
};

}  // namespace kuv::Reports::Html
