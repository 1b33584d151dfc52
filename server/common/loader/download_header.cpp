/*
 * Writes and recognises the header that ties a partial download to the checksum of the file it
 * belongs to.
 */
#include "server/common/loader/download_header.h"

#include <string_view>

#include "server/common/loader/diff_bytes.h"
#include "server/common/streams/read_fully.h"

namespace kuv {

void WriteDownloadHeader(TStream& stream, uint32_t checksum) {
  // The bytes not listed are zero, which fills 4 to 7 and ends the signature for the reader.
  uint8_t header[kDownloadHeaderSize] = {'T', 'M', 'P', 'D'};
  diff::PutUInt32(header + 8, checksum);
  stream.WriteBuffer(header, sizeof header);
}

bool ReadDownloadHeader(TStream& stream, uint32_t checksum) {
  uint8_t header[kDownloadHeaderSize];
  if (ReadFully(stream, header, sizeof header) != kDownloadHeaderSize) return false;
  std::string_view text(reinterpret_cast<const char*>(header), 8);
  return text.substr(0, text.find('\0')) == "TMPD" && diff::GetUInt32(header + 8) == checksum;
}

}  // namespace kuv
