#pragma once
// Drawing helpers shared by the panels, pagers, grids and link bars: colour
// mixing (channel by channel, truncating), gradients, check glyphs, grips and
// the pixels that soften a tab's corner. Colours are resolved to RGB first.
#include <memory>

#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/device_context.h"

namespace kuv {

TColor LightenColor(TColor color, int percent);
TColor DarkenColor(TColor color, int percent);
TColor BlendColors(TColor color, TColor target, int percent);
// The colour's palette-relative RGB form (0x02 in the high byte), which a
// palette display maps to the nearest entry of the selected palette.
TColor ColorToPaletteRGB(TColor color);

// The system gradient routine (cairo's linear gradient).
void GradientFillDC(TDeviceContext& dc, TColor color1, TColor color2, bool horizontal, const TRect& rect);
// The system routine when the screen has it, else one-pixel strips: strip i
// of n takes trunc(colour1 + (colour2 - colour1) * i / n) per channel.
void GradientFillRect(TDeviceContext& canvas, TColor color1, TColor color2, bool horizontal, const TRect& rect);

// Below 9 bits per pixel on the screen.
bool IsLowColorDisplay();

// The side of the check glyph.
constexpr int kCheckGlyphSize = 13;

// state: 0 unchecked, 1 checked, 2 grayed. A 13-pixel glyph bitmap, made on
// first use, copied centred into the rectangle; on low-colour screens the
// plain frame-control look drawn to the rectangle's size.
void DrawCheckBoxGlyph(TDeviceContext& canvas, const TRect& rect, int state);
// The check-box states as one bitmap of 4 x 3 glyphs: the columns
// unchecked, checked, pushed unchecked, pushed checked; the last row the
// three-state box, whose checked glyphs are grayed.
std::unique_ptr<TCairoDC> CheckBoxStatesBitmap();
// A column of staggered 2x2 dots, a light one under each dark one.
void DrawGrip(TDeviceContext& canvas, const TRect& rect);
// Seven pixels around corner (x, y), pointing along (dx, dy).
void DrawRoundCorner(TDeviceContext& dc, TColor color, int x, int dy, int dx, int y);

}  // namespace kuv
