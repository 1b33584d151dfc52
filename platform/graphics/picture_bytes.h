/*
 * Moves a cursor over borrowed bytes, or appends to an owned string, one field at a time. Reads in
 * TPictureReader all end in Bytes, which checks the count before it moves the cursor, so a failed
 * read leaves the position unchanged. ReadRect and WriteRect use the same calls in the same field
 * order, so one reads back what the other wrote.
 */
#pragma once
// Little-endian fields of the picture formats: a reader that checks every
// read against what remains (raising "<what> is truncated") and a writer.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/controls/rect.h"
#include "platform/core/exception.h"

namespace kuv {

class TPictureReader {
 public:
  // Neither the bytes nor the text of what is copied; both must outlive the reader.
  TPictureReader(std::string_view bytes, const char* what) : bytes_(bytes), what_(what) {}

  size_t Position() const { return pos_; }
  size_t Remaining() const { return bytes_.size() - pos_; }
  void Seek(size_t pos) {
    if (pos > bytes_.size()) Truncated();
    pos_ = pos;
  }
  std::string_view Bytes(size_t count) {
    // Compares with the remainder instead of adding to pos_, so a huge count cannot wrap round.
    if (count > Remaining()) Truncated();
    std::string_view out = bytes_.substr(pos_, count);
    pos_ += count;
    return out;
  }
  uint8_t U8() { return static_cast<uint8_t>(Bytes(1)[0]); }
  uint16_t U16() { return static_cast<uint16_t>(Field(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Field(4)); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  [[noreturn]] void Truncated() const { throw Exception(std::string(what_) + " is truncated"); }

 private:
  uint64_t Field(size_t size) {
    std::string_view b = Bytes(size);
    uint64_t v = 0;
    // Starts at the last byte, the most significant: 34 12 gives 0x12, then 0x1234.
    for (size_t i = size; i-- > 0;) v = (v << 8) | static_cast<uint8_t>(b[i]);
    return v;
  }
  std::string_view bytes_;
  const char* what_;
  size_t pos_ = 0;
};

class TPictureWriter {
 public:
  void U8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void U16(uint16_t v) { Field(v, 2); }
  void U32(uint32_t v) { Field(v, 4); }
  void I32(int32_t v) { Field(static_cast<uint32_t>(v), 4); }
  void Bytes(std::string_view b) { out_.append(b); }
  std::string& Out() { return out_; }

 private:
  void Field(uint64_t v, size_t size) {
    for (size_t i = 0; i < size; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  std::string out_;
};

// A rectangle as four i32: left, top, right, bottom.
inline TRect ReadRect(TPictureReader& in) {
  // Separate statements fix the order of the reads.
  TRect r;
  r.Left = in.I32();
  r.Top = in.I32();
  r.Right = in.I32();
  r.Bottom = in.I32();
  return r;
}

inline void WriteRect(TPictureWriter& out, const TRect& r) {
  out.I32(r.Left);
  out.I32(r.Top);
  out.I32(r.Right);
  out.I32(r.Bottom);
}

}  // namespace kuv
