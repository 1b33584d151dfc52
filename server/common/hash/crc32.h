#pragma once
// CRC-32 in register form: the register starts at FFFFFFFF and each byte
// steps it through the table of the reflected polynomial EDB88320; no final
// complement is applied, so a finished register is the complement of the
// standard CRC-32 check value (abc gives CADBBE3D, not 352441C2).
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kuv {

class TStream;

inline constexpr uint32_t kCRC32Start = 0xFFFFFFFFu;

void CRC32Init(uint32_t& reg);
// table[(reg xor byte) and FF] xor (reg shr 8)
uint32_t CRC32Byte(uint8_t byte, uint32_t reg);
// The register after len bytes of data.
uint32_t CRC32Buffer(uint32_t reg, const void* data, size_t len);
// The register over every byte of the text, from kCRC32Start.
uint32_t CRC32String(std::string_view text);
// The register over the stream's bytes from its position to its end.
uint32_t CRC32Stream(TStream& stream, uint32_t reg = kCRC32Start);
// The standard CRC-32 (zlib's crc32, final complement applied) of length
// bytes of data: the value the file deltas check every block with.
uint32_t StreamCRC32(const void* data, size_t length);

}  // namespace kuv
