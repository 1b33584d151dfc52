#include "server/common/hash/crc32.h"

#include <zlib.h>

#include "platform/core/stream.h"

namespace kuv {

void CRC32Init(uint32_t& reg) { reg = kCRC32Start; }

uint32_t CRC32Byte(uint8_t byte, uint32_t reg) {
  static const z_crc_t* const table = get_crc_table();
  return static_cast<uint32_t>(table[(reg ^ byte) & 0xFF]) ^ (reg >> 8);
}

// zlib's crc32 complements the value on the way in and out, so it keeps
// ~register as its state: the register after the data is ~crc32(~register).
uint32_t CRC32Buffer(uint32_t reg, const void* data, size_t len) {
  if (len == 0) return reg;
  return ~static_cast<uint32_t>(crc32_z(~reg & 0xFFFFFFFFul, static_cast<const Bytef*>(data), len));
}

uint32_t StreamCRC32(const void* data, size_t length) {
  return static_cast<uint32_t>(crc32_z(0, static_cast<const Bytef*>(data), length));
}

uint32_t CRC32String(std::string_view text) { return CRC32Buffer(kCRC32Start, text.data(), text.size()); }

uint32_t CRC32Stream(TStream& stream, uint32_t reg) {
  char buf[65536];
  for (int64_t n; (n = stream.Read(buf, sizeof buf)) > 0;) reg = CRC32Buffer(reg, buf, static_cast<size_t>(n));
  return reg;
}

}  // namespace kuv
