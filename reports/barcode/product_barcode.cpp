/*
 * Composes a barcode by walking a layout of letters and two-digit lengths from left to right.
 * ComposeBarcode first makes sure that the layout has a product element, then takes one element at
 * a time, gets its text and fill from ValueOf and lets PadField bring it to length. A malformed
 * layout raises on the way, so no partial barcode is returned.
 */
#include "reports/barcode/product_barcode.h"

#include <cstdio>

#include "platform/text/cp1252.h"

namespace kuv {
namespace {

[[noreturn]] void RaiseLengthError() { throw EBarraProduto(std::string("Formato do código de barras incorreto"_w)); }

[[noreturn]] void RaiseDelimiterError() {
  throw EBarraProduto(std::string(
      "Erro no formato do código de barras. Após um código com tamanho zero é necessário um delimitador."_w));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The layout with the product element put in front when it has none.
std::string EffectiveLayout(const TFormatoCodBarras& format) {
  if (format.BarcodeLayout.find('P') != std::string::npos) return format.BarcodeLayout;
  // Two digits are all that the layout can read back.
  if (format.ProductCodeLength < 0 || format.ProductCodeLength > 99) RaiseLengthError();
  char prefix[8];
  // Length 6 gives "P06". Length 0 gives "P00", after which the layout must go on with "K", a "#"
  // delimiter or nothing: "P00K01" composes, "P00C03" raises.
  std::snprintf(prefix, sizeof prefix, "P%.2d", format.ProductCodeLength);
  return prefix + format.BarcodeLayout;
}

// One element's value and fill character.
struct TElementValue {
  std::string Value;
  // Also decides the side: PadField fills on the left only when this is exactly "0".
  std::string Fill;
};

// None for an element that adds nothing: an unknown letter, or "K" without
// a product length.
std::optional<TElementValue> ValueOf(char letter, const TFormatoCodBarras& format,
                                     const TProdutoCodBarras& product, const std::string& fill) {
  switch (letter) {
    case 'P': return TElementValue{product.ProductCode, fill};
    case 'C': return TElementValue{product.ColourCode, fill};
    case 'E': return TElementValue{product.PatternCode, fill};
    case 'T': return TElementValue{product.SizeCode, format.SizeByIndex ? "0" : fill};
    case 'L': return product.LotCode.empty() ? TElementValue{"", fill} : TElementValue{product.LotCode, "0"};
    case 'K': return format.ProductCodeLength != 0 ? std::optional(TElementValue{"0", "0"}) : std::nullopt;
    default: return std::nullopt;
  }
}

}  // namespace

// Length must not be negative, as it is converted to an unsigned size.
std::string PadField(const std::string& value, int32_t length, const std::string& fill,
                     std::optional<char> delimiter) {
  if (length == 0) return delimiter ? value + *delimiter : value;
  const size_t size = static_cast<size_t>(length);
  // The cut comes first and keeps the leading characters: "123456" at length 4 is "1234" under
  // either fill.
  std::string result = value.substr(0, size);
  if (fill.empty()) return result;  // nothing to fill with
  const bool left = fill == "0";
  while (result.size() < size) result = left ? fill + result : result + fill;
  // Trims what a longer fill added past the length: "a" filled with "xy" to 4 grows to "axyxy" and
  // is cut to "axyx".
  return result.substr(left ? result.size() - size : 0, size);
}

std::string ComposeBarcode(const TFormatoCodBarras& format, const TProdutoCodBarras& product,
                           const std::string& fill) {
  const std::string layout = EffectiveLayout(format);
  std::string barcode;
  size_t pos = 0;
  while (pos < layout.size()) {
    const char letter = layout[pos];
    // The bounds test must come first, as it guards the two reads after it.
    if (pos + 2 >= layout.size() || !IsDigit(layout[pos + 1]) || !IsDigit(layout[pos + 2])) RaiseLengthError();
    const int32_t length = (layout[pos + 1] - '0') * 10 + (layout[pos + 2] - '0');
    pos += 3;
    std::optional<char> delimiter;
    // A delimiter is read only after a zero length. In "P00#;C03" it is ";" and reading goes on at
    // "C"; after a length such as 06, a "#" would be taken as the next element's letter.
    if (length == 0 && pos < layout.size() && layout[pos] != 'K') {
      if (layout[pos] != '#' || pos + 1 >= layout.size()) RaiseDelimiterError();
      delimiter = layout[pos + 1];
      pos += 2;
    }
    // Tested only after the length and delimiter are consumed, so that a skipped element leaves
    // pos at the next letter.
    if (const std::optional<TElementValue> element = ValueOf(letter, format, product, fill))
      barcode += PadField(element->Value, length, element->Fill, delimiter);
  }
  return barcode;
}

}  // namespace kuv
