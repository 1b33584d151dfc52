#pragma once
// The fields of the report side's small byte forms (simple filters, prompt
// information): little-endian 32-bit integers, single bytes, and texts as a
// 32-bit byte count followed by the bytes. Readers check every length and
// count against the bytes the stream still holds before they take
// anything, so a damaged or forged stream ends in a message, never in a
// large allocation or a read past its end.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/stream.h"

namespace kuv::MDModel {

class TMDStreamWriter {
 public:
  explicit TMDStreamWriter(TStream& stream) : stream_(stream) {}
  void Int32(int32_t value);
  void Byte(uint8_t value) { stream_.WriteBuffer(&value, 1); }
  // Raises for a text longer than a 32-bit count can say.
  void String(std::string_view text);
  void Raw(std::string_view bytes) { stream_.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size())); }

 private:
  TStream& stream_;
};

class TMDStreamReader {
 public:
  explicit TMDStreamReader(TStream& stream) : stream_(stream) {}
  // Short reads raise "Stream read error".
  int32_t Int32();
  uint8_t Byte();
  std::string Raw(size_t count);
  // A negative count, or one the rest of the stream cannot hold, raises
  // "Invalid string size reading string in TkuvStream.ReadString".
  std::string String();
  // A count of items that take at least itemBytes each; a negative one, or
  // more than the rest can hold, raises "Invalid <what> count: <count>".
  int32_t Count(const char* what, int32_t itemBytes);

 private:
  int64_t Remaining() { return stream_.GetSize() - stream_.Position(); }

  TStream& stream_;
};

}  // namespace kuv::MDModel
