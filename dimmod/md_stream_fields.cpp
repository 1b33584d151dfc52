/*
 * Moves integers, bytes and length-prefixed texts through a stream the caller owns, advancing its
 * position, with texts and counts checked against the remaining bytes first.
 */
#include "dimmod/md_stream_fields.h"

#include <bit>
#include <cstring>

#include "platform/core/exception.h"

namespace kuv::MDModel {

// Int32 copies the integer's memory as it lies, so a big-endian host would swap the bytes of the
// form.
static_assert(std::endian::native == std::endian::little, "the stream forms are little-endian");

void TMDStreamWriter::Int32(int32_t value) { stream_.WriteBuffer(&value, sizeof value); }

void TMDStreamWriter::String(std::string_view text) {
  if (text.size() > static_cast<size_t>(INT32_MAX)) throw Exception("Text too long for a stream string");
  Int32(static_cast<int32_t>(text.size()));
  Raw(text);
}

int32_t TMDStreamReader::Int32() {
  int32_t value;
  stream_.ReadBuffer(&value, sizeof value);
  return value;
}

uint8_t TMDStreamReader::Byte() {
  uint8_t value;
  stream_.ReadBuffer(&value, 1);
  return value;
}

std::string TMDStreamReader::Raw(size_t count) {
  // Checked before the string is allocated, so a huge count costs no memory.
  if (static_cast<int64_t>(count) > Remaining()) throw Exception("Stream read error");
  std::string bytes(count, '\0');
  stream_.ReadBuffer(bytes.data(), static_cast<int64_t>(count));
  return bytes;
}

std::string TMDStreamReader::String() {
  const int32_t length = Int32();
  if (length < 0 || length > Remaining())
    throw Exception("Invalid string size reading string in TkuvStream.ReadString");
  return Raw(static_cast<size_t>(length));
}

int32_t TMDStreamReader::Count(const char* what, int32_t itemBytes) {
  const int32_t count = Int32();
  // The product is taken in 64 bits: 2147483647 items of 9 bytes would overflow 32.
  if (count < 0 || int64_t{count} * itemBytes > Remaining())
    throw Exception(std::string("Invalid ") + what + " count: " + std::to_string(count));
  return count;
}

}  // namespace kuv::MDModel
