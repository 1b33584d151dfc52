#pragma once
// Reads enhanced-metafile records (emf_format.h) and draws them on a
// device context.
#include <string_view>

#include "platform/graphics/device_context.h"

namespace kuv {

// The records after the header, up to the end-of-file record or the end of
// the bytes. With a context they are drawn; without one only checked. A
// record that does not fit raises "Metafile is truncated" or "Metafile is
// not valid: ..."; records of types outside the subset are skipped.
struct TEmfRecordsRead {
  size_t Count = 0;  // the records before the end of file
  size_t Bytes = 0;  // their bytes
};
TEmfRecordsRead PlayEmfRecords(std::string_view records, TDeviceContext* dc);

}  // namespace kuv
