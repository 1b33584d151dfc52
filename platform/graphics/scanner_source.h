#pragma once
// Where scanned pictures come from: a routine that acquires one picture and
// answers it, or nothing. No scanner interface exists here, so the default
// source has no device and answers nothing; tests put a source of their own.
#include <functional>
#include <memory>

#include "platform/graphics/bitmap.h"

namespace kuv {

using TScannerSource = std::function<std::unique_ptr<TBitmap>()>;

// Answers the source it replaces; an empty one puts the default back.
TScannerSource SetScannerSource(TScannerSource source);
std::unique_ptr<TBitmap> AcquireScannedPicture();

}  // namespace kuv
