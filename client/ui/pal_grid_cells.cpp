/*
 * Turns the stored text of a grid cell into the text shown, and holds the arithmetic of check
 * cells. A number is read with the module-wide separators and written with the caller's, so
 * storage stays independent of the reader's locale. The functions keep no state of their own.
 */
#include "client/ui/pal_grid_cells.h"

#include <cmath>

#include "platform/values/number_format.h"

namespace kuv {

namespace {

// The mask always carries a decimal point and one 0 per decimal, so 4 decimals give "0.0000" and
// trailing zeros are shown.
std::string FixedDecimals(double value, int decimals, bool grouped, TNumberSeparators separators) {
  std::string mask = grouped ? "#,##0." : "0.";
  mask.append(static_cast<size_t>(decimals), '0');
  return FormatFloat(mask, value, separators);
}

// value x 100 cut to its integer part through a fixed text of 4 decimals
// (so that 1.239 x 100 = 123.8999... reads 123.9000), then / 100.
double TruncatedTo2(double value) {
  // Formatted without grouping and with the module-wide separators, because the text is searched
  // and parsed again. The cut goes towards zero: -1.239 gives -123.9000, then -123, then -1.23.
  std::string scaled = FixedDecimals(value * 100, 4, false, ModuleSeparators());
  return StrToFloat(scaled.substr(0, scaled.find(DecimalSeparator()))) / 100;
}

}  // namespace

std::string CellDisplayText(const std::string& text, TDrawStyle style, bool truncateDecimals,
                            TNumberSeparators separators) {
  double value = 0;
  bool numeric = style == TDrawStyle::dsFloat || style == TDrawStyle::dsCurrency || style == TDrawStyle::dsFloat2 ||
                 style == TDrawStyle::dsCurrency2;
  if (!numeric || !TryStrToFloat(text, value)) return text;
  switch (style) {
    case TDrawStyle::dsFloat: return FixedDecimals(value, 4, false, separators);
    case TDrawStyle::dsCurrency: return FixedDecimals(value, 2, true, separators);
    // Only this style heeds truncateDecimals; the others round.
    case TDrawStyle::dsFloat2: return FixedDecimals(truncateDecimals ? TruncatedTo2(value) : value, 2, false, separators);
    default: return FixedDecimals(value, 4, true, separators);
  }
}

int32_t DrawStyleAlignment(TDrawStyle style) {
  switch (style) {
    case TDrawStyle::dsInteger:
    case TDrawStyle::dsFloat:
    case TDrawStyle::dsCurrency:
    case TDrawStyle::dsFloat2:
    case TDrawStyle::dsCurrency2: return 1;
    case TDrawStyle::dsTextCenter: return 2;
    default: return 0;
  }
}

std::string ToggledCheckText(const std::string& text) {
  int32_t value = StrToIntDef(text, 0);
  // Only the low seven bits survive: 255 becomes 127, then 126.
  return IntToStr((value & 127) ^ 1);
}

TRect CheckGlyphRect(int32_t width, int32_t height) {
  int32_t left = (width - (height + 2)) / 2;
  return {left, 1, left + height - 2, height - 2};
}

// nearbyint follows the current rounding mode, which is half to even by default.
int32_t RoundHalfEven(double value) { return static_cast<int32_t>(std::nearbyint(value)); }

}  // namespace kuv
