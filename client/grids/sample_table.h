#pragma once
// The in-memory recordsets of the data grid's samples: visible fields of a
// type letter, size and decimals, and their rows.
#include <cstdint>
#include <memory>
#include <vector>

#include "server/common/recordset/recordset.h"

namespace kuv {

struct TSampleField {
  const char* Name;
  char Type;
  uint16_t Size;
  uint8_t Decimals;
};

std::unique_ptr<TkuvRecordset> SampleTable(const std::vector<TSampleField>& fields,
                                           const std::vector<std::vector<Variant>>& rows);

}  // namespace kuv
