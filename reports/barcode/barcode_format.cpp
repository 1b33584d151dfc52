/*
 * Reads the barcode settings, keeps them for the process and builds internal barcodes from them.
 * The first GetBarcodeFormat runs ReadConfiguration through the cache, and later calls copy the
 * stored record. ComposeInternalBarcode uses one copy both for the product record and for the
 * composition, so the two steps agree on SizeByIndex.
 */
#include "reports/barcode/barcode_format.h"

#include <memory>

#include "client/methodviews/configuration_query.h"
#include "client/methodviews/method_view.h"

namespace kuv {
namespace {

TFormatoCodBarras ReadConfiguration() {
  // The clone belongs to this call and is freed on return or on an exception; the values are
  // copied into format before that.
  std::unique_ptr<TkuvMethodView> configuration = KuvCloneConfiguration();
  TFormatoCodBarras format;
  format.BarcodeLayout = configuration->FieldByName("FORMATO_CODIGO").AsString();
  format.ProductCodeLength = configuration->FieldByName("NCOD_PRODUTO").AsInteger();
  format.SizeByIndex = configuration->FieldByName("TAM_INDEX").AsBoolean();
  format.UsesLotCode = configuration->FieldByName("USA_PAC_LOT_EMBARRA").AsBoolean();
  return format;
}

}  // namespace

TFormatoCodBarras TBarcodeFormatCache::Get() {
  // Held while the loader runs, so other threads wait instead of loading again. The loader must
  // not call Get on the same cache, because the mutex is not recursive.
  std::lock_guard guard(lock_);
  if (!format_) format_ = loader_();
  return *format_;
}

TFormatoCodBarras GetBarcodeFormat() {
  // The language makes this initialisation thread-safe. It only stores the loader; the
  // configuration is read inside Get.
  static TBarcodeFormatCache cache(&ReadConfiguration);
  return cache.Get();
}

TProdutoCodBarras InternalBarcodeProduct(const TFormatoCodBarras& format, const std::string& productCode,
                                         const std::string& colourCode, const std::string& patternCode,
                                         int32_t sizeIndex, int32_t firstSizeIndex) {
  // LotCode stays empty, so an "L" element gets the caller's fill. With SizeByIndex, index 5 and
  // first index 3 give size "3".
  TProdutoCodBarras product;
  product.ProductCode = productCode;
  product.ColourCode = colourCode;
  product.PatternCode = patternCode;
  // 64 bits: the two integers come from expressions and may lie far apart.
  product.SizeCode = format.SizeByIndex
                         ? std::to_string(static_cast<int64_t>(sizeIndex) - firstSizeIndex + 1)
                         : "P";
  return product;
}

std::string ComposeInternalBarcode(const std::string& productCode, const std::string& colourCode,
                                   const std::string& patternCode, int32_t sizeIndex, int32_t firstSizeIndex) {
  const TFormatoCodBarras format = GetBarcodeFormat();
  return ComposeBarcode(
      format, InternalBarcodeProduct(format, productCode, colourCode, patternCode, sizeIndex, firstSizeIndex), " ");
}

}  // namespace kuv
