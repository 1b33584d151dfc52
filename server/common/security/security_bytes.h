#pragma once
// Little-endian fields of the stored access lists and group records: bytes,
// 16-bit words, 32-bit integers and texts (a 16-bit length, then the bytes).
// The reader keeps within its bytes and raises "Stream read error" at the
// first field that does not fit.
#include <cstdint>
#include <string>
#include <string_view>

namespace kuv {

class TStream;

class TSecurityReader {
 public:
  explicit TSecurityReader(std::string_view bytes) : bytes_(bytes) {}
  uint8_t ReadByte();
  uint16_t ReadWord();
  int32_t ReadInteger();
  std::string ReadText();
  std::string_view ReadBytes(size_t count);
  // A count read as a 32-bit integer, refused when negative or when that many
  // fields of at least minSize bytes cannot fit in what remains.
  int32_t ReadCount(size_t minSize);
  size_t Remaining() const { return bytes_.size() - pos_; }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

class TSecurityWriter {
 public:
  void WriteByte(uint8_t value) { bytes_.push_back(static_cast<char>(value)); }
  void WriteWord(uint16_t value);
  void WriteInteger(int32_t value);
  // Raises "Stream write error" for a text longer than 65535 bytes.
  void WriteText(std::string_view text);
  void WriteBytes(std::string_view bytes) { bytes_.append(bytes); }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The stream's bytes from its position to its end.
std::string ReadRest(TStream& stream);

}  // namespace kuv
