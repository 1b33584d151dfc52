/*
 * Reads and writes little-endian integers and length-prefixed text. The reader's methods all draw
 * on ReadBytes, which holds the bounds check and moves the position; the writer's end in single
 * bytes or appended text.
 */
#include "server/common/security/security_bytes.h"

#include "platform/core/exception.h"
#include "platform/core/stream.h"

namespace kuv {
namespace {

[[noreturn]] void RaiseSecurityReadError() { throw Exception("Stream read error"); }

}  // namespace

std::string_view TSecurityReader::ReadBytes(size_t count) {
  // Comparing with what remains avoids a sum that could overflow, and a refused read leaves the
  // position where it was.
  if (count > Remaining()) RaiseSecurityReadError();
  std::string_view bytes = bytes_.substr(pos_, count);
  pos_ += count;
  return bytes;
}

uint8_t TSecurityReader::ReadByte() { return static_cast<uint8_t>(ReadBytes(1)[0]); }

uint16_t TSecurityReader::ReadWord() {
  std::string_view b = ReadBytes(2);
  // Low byte first: 34 12 in hex gives 0x1234. The uint8_t casts keep bytes from 0x80 up from
  // being sign-extended.
  return static_cast<uint16_t>(static_cast<uint8_t>(b[0]) | static_cast<uint8_t>(b[1]) << 8);
}

int32_t TSecurityReader::ReadInteger() {
  std::string_view b = ReadBytes(4);
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[static_cast<size_t>(i)]);
  return static_cast<int32_t>(v);
}

std::string TSecurityReader::ReadText() { return std::string(ReadBytes(ReadWord())); }

int32_t TSecurityReader::ReadCount(size_t minSize) {
  const int32_t count = ReadInteger();
  // Stops a false count before the caller acts on it: 1000 items of at least 4 bytes cannot fit in
  // 100 remaining bytes.
  if (count < 0 || static_cast<size_t>(count) * minSize > Remaining()) RaiseSecurityReadError();
  return count;
}

void TSecurityWriter::WriteWord(uint16_t value) {
  WriteByte(static_cast<uint8_t>(value));
  WriteByte(static_cast<uint8_t>(value >> 8));
}

void TSecurityWriter::WriteInteger(int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  // Unsigned shifts send the low byte first: -2 becomes FE FF FF FF.
  for (int shift = 0; shift < 32; shift += 8) WriteByte(static_cast<uint8_t>(v >> shift));
}

void TSecurityWriter::WriteText(std::string_view text) {
  // The length prefix is one word, so 65535 bytes is the limit; checking first leaves nothing half
  // written.
  if (text.size() > 0xFFFF) throw Exception("Stream write error");
  WriteWord(static_cast<uint16_t>(text.size()));
  bytes_.append(text);
}

std::string ReadRest(TStream& stream) {
  const int64_t rest = stream.GetSize() - stream.Position();
  // A position at or past the end gives an empty string.
  std::string bytes(static_cast<size_t>(rest > 0 ? rest : 0), '\0');
  stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

}  // namespace kuv
