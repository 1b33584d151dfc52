#pragma once
// Colours as the component library keeps them: 0x00BBGGRR (red in the low
// byte). A value with the top byte 0xFF names a system colour by its index;
// clNone (0x1FFFFFFF) means no colour at all.
#include <cstdint>
#include <string>
#include <string_view>

namespace kuv {

using TColor = int32_t;

constexpr TColor RGB(uint8_t r, uint8_t g, uint8_t b) { return TColor(r | (g << 8) | (b << 16)); }
constexpr uint8_t GetRValue(TColor c) { return uint8_t(c & 0xFF); }
constexpr uint8_t GetGValue(TColor c) { return uint8_t((c >> 8) & 0xFF); }
constexpr uint8_t GetBValue(TColor c) { return uint8_t((c >> 16) & 0xFF); }

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clBlack = RGB(0, 0, 0);
constexpr TColor clWhite = RGB(255, 255, 255);
constexpr TColor clGray = RGB(128, 128, 128);
constexpr TColor clSilver = RGB(192, 192, 192);
constexpr TColor clRed = RGB(255, 0, 0);

// System colours: 0xFF000000 | index of the platform's colour table.
constexpr TColor SystemColor(int index) { return TColor(0xFF000000u | uint32_t(index)); }
constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor clInfoBk = SystemColor(24);

// The RGB value of a colour: system colours resolved through one fixed table
// (the classic desktop scheme), an index outside it gives black; clNone gives
// white, which is what a none brush leaves behind on a fresh surface.
TColor ColorToRGB(TColor color);

// The colour text of stored forms: the colour's name ("clRed", "clBtnFace",
// "clNone") when it has one, else "$" and eight upper-case hexadecimal digits.
std::string ColorToString(TColor color);
// A colour name (any letter case) or an integer text ("$1FFFFFFF", "255");
// other text raises EConvertError "'<text>' is not a valid integer value".
TColor StringToColor(std::string_view text);

}  // namespace kuv
