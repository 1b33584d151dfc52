#pragma once
// The text routine of dashboard pages: a text in the "Segoe UI" family (the
// font configuration picks the nearest face) at an origin, in one colour at
// an opacity. With outline the text becomes a glyph path that is filled;
// otherwise it is drawn as text.
#include <cstdint>
#include <string>

#include "platform/graphics/device_context.h"

namespace kuv {

using TFontStyles = uint8_t;
constexpr TFontStyles fsBold = 1;
constexpr TFontStyles fsItalic = 2;
constexpr TFontStyles fsUnderline = 4;
constexpr TFontStyles fsStrikeOut = 8;

// size in points; alpha 255 opaque. The context's state is given back.
void DrawTextSegoeUI(TDeviceContext& dc, TPoint origin, const std::string& text, TColor color, uint8_t alpha, int size,
                     TFontStyles style, bool outline);

}  // namespace kuv
