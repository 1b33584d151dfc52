#pragma once
// The little-endian integers and int32-length-prefixed texts of the
// report's index sections (navigation tree, drill map, render states).
// The reader checks every length and count against the bytes the stream
// has left; any shortfall raises the caller's message.
#include <cstdint>
#include <string>

#include "platform/core/exception.h"
#include "platform/core/stream.h"

namespace kuv::Reports {

inline void WriteInt32(TStream& stream, int32_t value) { stream.WriteBuffer(&value, sizeof value); }

inline void WriteText(TStream& stream, const std::string& text) {
  WriteInt32(stream, int32_t(text.size()));
  stream.WriteBuffer(text.data(), int64_t(text.size()));
}

class TMDCheckedReader {
 public:
  TMDCheckedReader(TStream& stream, std::string error)
      : stream_(stream), left_(stream.GetSize() - stream.Position()), error_(std::move(error)) {}

  int64_t Left() const { return left_; }
  void Read(void* buffer, int64_t count) {
    Need(count);
    stream_.ReadBuffer(buffer, count);
    left_ -= count;
  }
  int32_t ReadInt32() {
    int32_t value;
    Read(&value, sizeof value);
    return value;
  }
  // An int32 length, then that many bytes.
  std::string ReadText() {
    int32_t length = ReadInt32();
    if (length < 0) Fail();
    std::string text(size_t(Need(length)), '\0');
    Read(text.data(), length);
    return text;
  }
  // A count of records of at least minSize bytes each that the rest can hold.
  int32_t ReadCount(int64_t minSize) {
    int32_t count = ReadInt32();
    if (count < 0 || count > left_ / minSize) Fail();
    return count;
  }
  [[noreturn]] void Fail() const { throw Exception(error_); }

 private:
  int64_t Need(int64_t count) const {
    if (count < 0 || count > left_) Fail();
    return count;
  }

  TStream& stream_;
  int64_t left_;
  std::string error_;
};

}  // namespace kuv::Reports
