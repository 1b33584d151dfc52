#pragma once
// Little-endian primitives for the byte formats of definitions, over a
// platform stream. Two kinds of reads: strict ones raise the stream's read
// error when the bytes are not there; partial ones (the fields of a symbol
// record) keep whatever bytes the stream delivered and leave the others of
// the value as they were.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/stream.h"

namespace kuv {

class TDefsStreamReader {
 public:
  // A memory stream (that very class) is read where its bytes lie, without
  // a call through the stream per field; the stream's position follows when
  // the reader goes. Nothing else reads the stream while the reader lives.
  explicit TDefsStreamReader(TStream& stream);
  ~TDefsStreamReader();
  TDefsStreamReader(const TDefsStreamReader&) = delete;
  TDefsStreamReader& operator=(const TDefsStreamReader&) = delete;

  template <typename T>
  T Read() {
    static_assert(std::is_integral_v<T>);
    uint8_t bytes[sizeof(T)];
    TakeAll(bytes, sizeof(T));
    return FromLittleEndian<T>(bytes);
  }
  // Exactly n characters.
  std::string ReadChars(size_t n);

  template <typename T>
  void ReadPartial(T& value) {
    static_assert(std::is_integral_v<T>);
    uint8_t bytes[sizeof(T)];
    ToLittleEndian(value, bytes);
    Take(bytes, sizeof(T));
    value = FromLittleEndian<T>(bytes);
  }
  // Up to n characters: those the stream still holds.
  std::string ReadPartialChars(size_t n);
  void SkipPartial(size_t n);

  int64_t Remaining() { return memory_ ? memory_->Size() - position_ : stream_.GetSize() - stream_.Position(); }
  bool AtEnd() { return Remaining() == 0; }

 private:
  // Up to count bytes into buffer; answers how many.
  int64_t Take(void* buffer, int64_t count) {
    if (!memory_) return stream_.Read(buffer, count);
    const int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, memory_->Size() - position_));
    if (n > 0) std::memcpy(buffer, memory_->Memory() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
  }
  // Exactly count bytes, or the stream's read error.
  void TakeAll(void* buffer, int64_t count);

  template <typename T>
  static T FromLittleEndian(const uint8_t* bytes) {
    std::make_unsigned_t<T> v = 0;
    for (size_t i = sizeof(T); i-- > 0;) v = static_cast<std::make_unsigned_t<T>>(v << 8 | bytes[i]);
    return static_cast<T>(v);
  }
  template <typename T>
  static void ToLittleEndian(T value, uint8_t* bytes) {
    auto v = static_cast<std::make_unsigned_t<T>>(value);
    for (size_t i = 0; i < sizeof(T); ++i, v = static_cast<decltype(v)>(v >> 8)) bytes[i] = static_cast<uint8_t>(v);
  }

  TStream& stream_;
  TMemoryStream* memory_ = nullptr;  // the stream, when read where its bytes lie
  int64_t position_ = 0;             // in memory_
};

// Collects the bytes in memory; Flush writes them with one write. A call's
// definitions are written every call: each value goes straight into room
// kept for it (room for a few fields' definitions from the start), not
// appended through the string's checks, which cost an answer of a few
// fields more than its rows.
class TDefsStreamWriter {
 public:
  template <typename T>
  void Write(T value) {
    static_assert(std::is_integral_v<T>);
    auto v = static_cast<std::make_unsigned_t<T>>(value);
    char* at = Room(sizeof(T));  // least significant first
    for (size_t i = 0; i < sizeof(T); ++i, v = static_cast<decltype(v)>(v >> 8)) at[i] = static_cast<char>(v);
  }
  void WriteChars(std::string_view s) {
    if (!s.empty()) std::memcpy(Room(s.size()), s.data(), s.size());
  }
  // Texts with an 8-bit or 16-bit length in front, cut to what the length
  // can count (a longer text would wrap its length and misalign every later field).
  void WriteShortString(std::string_view s) {
    s = s.substr(0, 255);
    Write(static_cast<uint8_t>(s.size()));
    WriteChars(s);
  }
  void WriteLongString(std::string_view s) {
    s = s.substr(0, 65535);
    Write(static_cast<uint16_t>(s.size()));
    WriteChars(s);
  }

  std::string_view Bytes() const { return {bytes_.data(), size_}; }
  void Flush(TStream& stream);

 private:
  // The next count bytes, to be written at once.
  char* Room(size_t count) {
    if (bytes_.size() - size_ < count) Grow(count);
    char* at = bytes_.data() + size_;
    size_ += count;
    return at;
  }
  void Grow(size_t count);

  std::string bytes_ = std::string(1024, '\0');  // bytes_[0, size_) written
  size_t size_ = 0;
};

}  // namespace kuv
