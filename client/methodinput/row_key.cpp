/*
 * Chains one CRC-32 register through the current row's fields with no separator between them, so
 * the same joined bytes split differently across fields give the same key.
 */
#include "client/methodinput/row_key.h"

#include "server/common/defs/symbol_def.h"
#include "server/common/hash/crc32.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

std::string RowKey(TkuvRecordset& recordset) {
  uint32_t reg = kCRC32Start;
  for (int32_t f = 0; f < recordset.FieldCount(); ++f) {
    if (recordset.FieldDef(f).Size() == 0 || recordset.IsNull(f)) continue;
    const std::string& bytes = recordset.FieldData(f);
    reg = CRC32Buffer(reg, bytes.data(), bytes.size());
  }
  return std::to_string(reg);
}

}  // namespace kuv
