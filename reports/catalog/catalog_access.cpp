/*
 * Folds only a to z while feeding the register byte by byte, so a GUID gives one key in either
 * case.
 */
#include "reports/catalog/catalog_access.h"

#include "server/common/hash/crc32.h"

namespace kuv::Reports {

std::string CatalogAccessKey(std::string_view guid) {
  uint32_t reg;
  CRC32Init(reg);
  for (char c : guid) {
    const auto byte = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    reg = CRC32Byte(byte, reg);
  }
  return "138." + std::to_string(reg);
}

}  // namespace kuv::Reports
