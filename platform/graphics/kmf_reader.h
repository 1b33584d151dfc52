#pragma once
// The "KMF1" metafiles of earlier versions of this system (layout in kmf_reader.cpp).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/device_context.h"

namespace kuv {

struct TKmfRecord {
  uint16_t Type = 0;
  std::string Payload;
};

struct TKmfContent {
  int32_t Width = 0, Height = 0;
  std::vector<TKmfRecord> Records;
};

// Reads and checks every record; raises "Metafile is not valid: ..." or
// "Metafile is truncated".
TKmfContent ReadKmf(std::string_view bytes);
// Draws one record (checks it only without a context).
void PlayKmfRecord(const TKmfRecord& record, TDeviceContext* dc);

}  // namespace kuv
