#pragma once
// The barcode configuration, read once per process from the system
// configuration and kept until the program ends: a change takes effect at
// the next start. A failed read stores nothing, so the next use tries again.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "reports/barcode/product_barcode.h"

namespace kuv {

// A record read once by its loader, under a lock, so threads of the server
// may ask at the same time.
class TBarcodeFormatCache {
 public:
  using TLoader = std::function<TFormatoCodBarras()>;
  explicit TBarcodeFormatCache(TLoader loader) : loader_(std::move(loader)) {}
  // A copy of the record, loaded on the first call that succeeds.
  TFormatoCodBarras Get();

 private:
  TLoader loader_;
  std::mutex lock_;
  std::optional<TFormatoCodBarras> format_;
};

// The process's record, from a private copy of the configuration query.
TFormatoCodBarras GetBarcodeFormat();

// The product record the internal barcode is made of: the size code is
// SizeIndex - FirstSizeIndex + 1 under SizeByIndex, else "P".
TProdutoCodBarras InternalBarcodeProduct(const TFormatoCodBarras& format, const std::string& productCode,
                                         const std::string& colourCode, const std::string& patternCode,
                                         int32_t sizeIndex, int32_t firstSizeIndex);
// The internal barcode of a product under the process's configuration,
// space-filled ("cbarrainterno").
std::string ComposeInternalBarcode(const std::string& productCode, const std::string& colourCode,
                                   const std::string& patternCode, int32_t sizeIndex, int32_t firstSizeIndex);

}  // namespace kuv
