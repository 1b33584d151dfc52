#pragma once
// The pure routines of the string grid's cells: display texts by draw style,
// text alignment, check toggling and the check glyph's place.
#include <cstdint>
#include <string>

#include "platform/controls/rect.h"
#include "platform/values/display_locale.h"

namespace kuv {

enum class TDrawStyle : uint8_t { dsNone, dsInteger, dsFloat, dsCurrency, dsClear, dsFloat2, dsCurrency2, dsTextCenter };
enum class TEditStyle : uint8_t { esSimple, esEllipsis, esPickList, esCheck };

// The text a data cell shows, in the reader's separators; text that is not a
// number (with the module-wide ones, as stored) stays as stored. Currency
// formats group thousands (the platform keeps no currency symbol).
std::string CellDisplayText(const std::string& text, TDrawStyle style, bool truncateDecimals,
                            TNumberSeparators separators);
// 1 right for the number styles, 2 centre for dsTextCenter, else 0 left.
int32_t DrawStyleAlignment(TDrawStyle style);
// (the cell's integer value, 0 when it is none, and 127) xor 1, in decimal.
std::string ToggledCheckText(const std::string& text);
// Where the check glyph lies in a cell of that size, in cell coordinates.
TRect CheckGlyphRect(int32_t width, int32_t height);
// value rounded to the nearest integer, halves to even.
int32_t RoundHalfEven(double value);

}  // namespace kuv
