/*
 * Moves a page font between its fields, its tagged record and a canvas font, and supplies the hash
 * by which equal fonts are found. A drawing font comes in through Assign and goes back out through
 * ApplyTo; records pass through SaveToValueList and LoadFromValueList, with the style as letters.
 */
#include "reports/rendering/pages/gm_font.h"

#include <cmath>

#include "reports/rendering/pages/resource_hash.h"

namespace kuv {

namespace {

// The style letters of a record, in writing order.
constexpr struct {
  char Letter;
  uint8_t Bit;
} kStyleLetters[] = {{'b', TGmFont::fsBold}, {'i', TGmFont::fsItalic}, {'u', TGmFont::fsUnderline}};

// Bold with underline, 1 | 4 = 5, gives "b,u".
std::string StyleText(uint8_t style) {
  std::string text;
  for (const auto& s : kStyleLetters)
    if (style & s.Bit) text += (text.empty() ? "" : ",") + std::string(1, s.Letter);
  return text;
}

// Takes the letters in any order and skips pieces that are not exactly one known letter. An empty
// text makes one pass over an empty piece and gives 0.
uint8_t StyleOfText(const std::string& text) {
  uint8_t style = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    for (const auto& s : kStyleLetters)
      if (end - start == 1 && text[start] == s.Letter) style |= s.Bit;
    start = end + 1;
  }
  return style;
}

}  // namespace

TCanvasFont ArialFont(int32_t points) {
  TCanvasFont font;
  font.Name = "Arial";
  font.Points = points;
  return font;
}

// Covers the same fields as operator==, which the resource list needs: it compares only fonts with
// equal hashes. Angles that differ only beyond double precision share a hash and are told apart by
// the comparison.
size_t TGmFont::Hash() const { return HashFields(Name, Size, Charset, double(Angle), Color, Style); }

void TGmFont::SetAngle(Extended angle) {
  if (angle == Angle) return;
  Angle = angle;
  Changed();
}

// OnChange is left out, so each font keeps its own handler.
void TGmFont::Assign(const TGmFont& source) {
  Size = source.Size;
  Style = source.Style;
  Angle = source.Angle;
  Color = source.Color;
  Charset = source.Charset;
  Name = source.Name;
}

void TGmFont::Assign(const TCanvasFont& source) {
  Size = source.Points;
  Color = source.Color;
  Charset = 1;
  Name = source.Name;
  Style = uint8_t((source.Bold ? fsBold : 0) | (source.Italic ? fsItalic : 0) | (source.Underline ? fsUnderline : 0) |
                  (source.StrikeOut ? fsStrikeOut : 0));
  // The source's Escapement is not read; a caller that wants a turned font sets the angle after
  // this.
  Angle = 0;
}

void TGmFont::SaveToValueList(TGmValueList& list) const {
  list.SetInteger("CL", Color);
  list.SetString("ST", StyleText(Style));
  list.SetExtended("FA", Angle);
  list.SetInteger("SZ", Size);
  list.SetInteger("CS", Charset);
  list.SetString("FN", Name);
}

void TGmFont::LoadFromValueList(const TGmValueList& list) {
  // Missing keys take the defaults given here, not the members' initial values: without "SZ" the
  // size is 10, though a new font starts at 12.
  Color = list.GetInteger("CL", clWhite);
  Style = StyleOfText(list.GetString("ST", ""));
  Angle = list.GetExtended("FA", 0);
  Size = list.GetInteger("SZ", 10);
  Charset = uint8_t(list.GetInteger("CS", 1));
  Name = list.GetString("FN", "Arial");
}

void TGmFont::ApplyTo(TCanvas& canvas) const {
  TCanvasFont& font = canvas.Font;
  font.Color = Color;
  font.Points = Size;
  font.Name = Name;
  font.Bold = Style & fsBold;
  font.Italic = Style & fsItalic;
  font.Underline = Style & fsUnderline;
  font.StrikeOut = Style & fsStrikeOut;
  // 45 degrees become 450. The font's PixelsPerInch is left as the canvas has it.
  font.Escapement = int(std::lrint(Angle * 10));
}

}  // namespace kuv
