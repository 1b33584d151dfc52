/*
 * Turns colours into names or hex text and back, and resolves symbolic colours to plain RGB
 * values. Two constant tables drive this: one pairs values with names, the other gives the RGB
 * value for each system colour index. Converting to and from text keeps a system colour symbolic;
 * only ColorToRGB looks up what it stands for.
 */
#include "platform/graphics/color.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "platform/text/ansi_case.h"
#include "platform/values/number_format.h"

namespace kuv {

namespace {

// Indices 0..30 of the platform's system colour table, classic scheme.
constexpr std::array<TColor, 31> kSystemColorTable = {
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240), RGB(192, 192, 192), RGB(49, 106, 197),
    RGB(236, 233, 216)};

// Name is a view, which is enough here because the table's names are string literals that live as
// long as the program.
struct TColorName {
  TColor Color;
  std::string_view Name;
};

// The colour names in the platform's order: the first name of a value is the
// one written.
constexpr std::array<TColorName, 52> kColorNames = {{
    {RGB(0, 0, 0), "clBlack"},          {RGB(128, 0, 0), "clMaroon"},       {RGB(0, 128, 0), "clGreen"},
    {RGB(128, 128, 0), "clOlive"},      {RGB(0, 0, 128), "clNavy"},         {RGB(128, 0, 128), "clPurple"},
    {RGB(0, 128, 128), "clTeal"},       {RGB(128, 128, 128), "clGray"},     {RGB(192, 192, 192), "clSilver"},
    {RGB(255, 0, 0), "clRed"},          {RGB(0, 255, 0), "clLime"},         {RGB(255, 255, 0), "clYellow"},
    {RGB(0, 0, 255), "clBlue"},         {RGB(255, 0, 255), "clFuchsia"},    {RGB(0, 255, 255), "clAqua"},
    {RGB(255, 255, 255), "clWhite"},    {RGB(192, 220, 192), "clMoneyGreen"}, {RGB(166, 202, 240), "clSkyBlue"},
    {RGB(255, 251, 240), "clCream"},    {RGB(160, 160, 164), "clMedGray"},  {SystemColor(10), "clActiveBorder"},
    {SystemColor(2), "clActiveCaption"}, {SystemColor(12), "clAppWorkSpace"}, {SystemColor(1), "clBackground"},
    {SystemColor(15), "clBtnFace"},     {SystemColor(20), "clBtnHighlight"}, {SystemColor(16), "clBtnShadow"},
    {SystemColor(18), "clBtnText"},     {SystemColor(9), "clCaptionText"},  {clDefault, "clDefault"},
    {SystemColor(27), "clGradientActiveCaption"}, {SystemColor(28), "clGradientInactiveCaption"},
    {SystemColor(17), "clGrayText"},    {SystemColor(13), "clHighlight"},   {SystemColor(14), "clHighlightText"},
    {SystemColor(26), "clHotLight"},    {SystemColor(11), "clInactiveBorder"}, {SystemColor(3), "clInactiveCaption"},
    {SystemColor(19), "clInactiveCaptionText"}, {SystemColor(24), "clInfoBk"}, {SystemColor(23), "clInfoText"},
    {SystemColor(4), "clMenu"},         {SystemColor(30), "clMenuBar"},     {SystemColor(29), "clMenuHighlight"},
    {SystemColor(7), "clMenuText"},     {clNone, "clNone"},                 {SystemColor(0), "clScrollBar"},
    {SystemColor(21), "cl3DDkShadow"},  {SystemColor(22), "cl3DLight"},     {SystemColor(5), "clWindow"},
    {SystemColor(6), "clWindowFrame"},  {SystemColor(8), "clWindowText"},
}};

}  // namespace

std::string ColorToString(TColor color) {
  // Values are compared as they are, without ColorToRGB, so a plain RGB(212, 208, 200) is not
  // given the name of a system colour that resolves to the same shade.
  for (const TColorName& entry : kColorNames)
    if (entry.Color == color) return std::string(entry.Name);
  // Exactly "$", eight hex digits and the terminating zero. RGB(1, 2, 3) gives $00030201, since
  // red is the lowest byte.
  char text[10];
  std::snprintf(text, sizeof text, "$%08X", static_cast<uint32_t>(color));
  return text;
}

TColor StringToColor(std::string_view text) {
  // Names match regardless of ASCII case and are tried before numbers; text that is no name is
  // left to StrToInt, which also settles how malformed text ends.
  for (const TColorName& entry : kColorNames)
    if (SameTextAscii(entry.Name, text)) return entry.Color;
  return StrToInt(text);
}

TColor ColorToRGB(TColor color) {
  // Handled before the bit tests, which would otherwise read clNone as an ordinary number.
  if (color == clNone) return clWhite;
  // A top byte of FF marks a system colour, with its index in the lowest byte; the two bytes
  // between are ignored. 0xFF00000F is index 15, so RGB(212, 208, 200). An index of 31 or more is
  // past the table and gives black.
  if ((uint32_t(color) & 0xFF000000u) == 0xFF000000u) {
    uint32_t index = uint32_t(color) & 0xFFu;
    return index < kSystemColorTable.size() ? kSystemColorTable[index] : clBlack;
  }
  // Other values lose their top byte, so 0x02FF0000 becomes 0x00FF0000, plain blue.
  return color & 0x00FFFFFF;
}

}  // namespace kuv
