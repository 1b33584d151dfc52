#include "platform/graphics/scanner_source.h"

namespace kuv {

namespace {
TScannerSource& ScannerSource() {
  static TScannerSource source;
  return source;
}
}  // namespace

TScannerSource SetScannerSource(TScannerSource source) {
  TScannerSource old = std::move(ScannerSource());
  ScannerSource() = std::move(source);
  return old;
}

std::unique_ptr<TBitmap> AcquireScannedPicture() { return ScannerSource() ? ScannerSource()() : nullptr; }

}  // namespace kuv
