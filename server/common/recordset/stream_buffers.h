#pragma once
// Whether a recordset's records have stayed within its streams' buffers:
// only then does it hold no temporary file nor large buffers, and is cheap
// to keep for reuse once emptied.
#include "server/common/recordset/recordset.h"

namespace kuv {

inline bool WithinStreamBuffers(TkuvRecordset& records) {
  return records.Data().GetSize() <= TkuvRecordset::kStreamBufferSize &&
         records.Index().GetSize() <= TkuvRecordset::kStreamBufferSize;
}

}  // namespace kuv
