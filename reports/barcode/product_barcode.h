#pragma once
// A product's barcode composed from the barcode layout of the system
// configuration. A layout is a run of elements, each a code letter and a
// length of exactly two decimal digits:
//
// | letter | value                                  | fill                           |
// |--------|----------------------------------------|--------------------------------|
// | P      | product code                           | the caller's                   |
// | C      | colour code                            | the caller's                   |
// | E      | pattern code                           | the caller's                   |
// | T      | size code                              | "0" under SizeByIndex, else the caller's |
// | L      | lot code ("0" fill), or empty (caller's fill) when there is none |       |
// | K      | "0" when ProductCodeLength is not 0, else nothing | "0"                 |
// | other  | nothing (length and delimiter still consumed) |                         |
//
// A zero length takes the whole value; it must be followed by the end of
// the layout, by "K", or by "#" and a delimiter character that ends the value.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/exception.h"

namespace kuv {

// The barcode configuration (FORMATO_CODIGO, NCOD_PRODUTO, TAM_INDEX, USA_PAC_LOT_EMBARRA).
struct TFormatoCodBarras {
  std::string BarcodeLayout;
  int32_t ProductCodeLength = 0;
  bool SizeByIndex = false;
  bool UsesLotCode = false;  // loaded with the rest; the composition does not read it
};

// The codes of one product as the composition reads them.
struct TProdutoCodBarras {
  std::string ProductCode;
  std::string ColourCode;
  std::string PatternCode;
  std::string SizeCode;
  std::string LotCode;
};

// A barcode layout that cannot be read.
class EBarraProduto : public Exception {
 public:
  using Exception::Exception;
};

// Value brought to Length: cut, then filled on the left with a "0" fill and
// on the right with any other. Length 0 keeps the whole value and appends the
// delimiter when there is one.
std::string PadField(const std::string& value, int32_t length, const std::string& fill,
                     std::optional<char> delimiter);

// The barcode of one product under the layout of format; raises EBarraProduto.
std::string ComposeBarcode(const TFormatoCodBarras& format, const TProdutoCodBarras& product,
                           const std::string& fill);

}  // namespace kuv
