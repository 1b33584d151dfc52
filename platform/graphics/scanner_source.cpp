/*
 * Keeps one picture source for the process, empty at first; acquiring calls it, or answers null
 * while it is empty.
 */
#include "platform/graphics/scanner_source.h"

#include <utility>

namespace kuv {

namespace {
TScannerSource& ScannerSource() {
  static TScannerSource source;
  return source;
}
}  // namespace

TScannerSource SetScannerSource(TScannerSource source) {
  // The old source is handed back, so a caller can restore it later.
  return std::exchange(ScannerSource(), std::move(source));
}

std::unique_ptr<TBitmap> AcquireScannedPicture() { return ScannerSource() ? ScannerSource()() : nullptr; }

}  // namespace kuv
