/*
 * Writes the 16-byte header in one piece and reads it back, leaving the stream at the delta that
 * follows.
 */
#include "server/common/loader/delta_file.h"

#include <string_view>

#include "server/common/loader/diff_bytes.h"
#include "server/common/streams/read_fully.h"

namespace kuv {

namespace {
constexpr std::string_view kSignature = "UPDF";
constexpr size_t kSignatureScan = 6;
}  // namespace

void WriteDeltaFileHeader(TStream& stream, uint32_t baseChecksum, uint32_t newChecksum) {
  uint8_t header[kDeltaFileHeaderSize] = {'U', 'P', 'D', 'F', 0, 0, 1, 0};
  diff::PutUInt32(header + 8, baseChecksum);
  diff::PutUInt32(header + 12, newChecksum);
  stream.WriteBuffer(header, sizeof header);
}

bool ReadDeltaFileHeader(TStream& stream, uint32_t expectedChecksum) {
  uint8_t header[kDeltaFileHeaderSize];
  if (ReadFully(stream, header, sizeof header) != kDeltaFileHeaderSize) return false;
  std::string_view text(reinterpret_cast<const char*>(header), kSignatureScan);
  // Without a zero, find returns npos and all six bytes are compared, so "UPDFXY" is refused.
  text = text.substr(0, text.find('\0'));
  // The base checksum at 8 is not compared here.
  return text == kSignature && diff::GetUInt32(header + 12) == expectedChecksum;
}

}  // namespace kuv
