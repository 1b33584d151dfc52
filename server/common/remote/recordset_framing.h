#pragma once
// TRecordsetFraming: follows a recordset stream as its bytes arrive and
// tells where it ends, without keeping it. It knows only the stream's
// outline (the recordset owns the rest):
//
//   version 1 byte, flags 1 byte, the tag chunk (int32 length + bytes), with
//   flag 0x01 the definitions chunk (int32 length + bytes), then with flag
//   0x08 two file names (uint16 length + characters each), else the data and
//   index chunks (int32 length + bytes each). A length of 0 or less is an
//   empty chunk.
//
// Each step takes one length field or a piece of one chunk, so that the
// caller sees every length (Declared) before any byte it announces.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kuv {

class TRecordsetFraming {
 public:
  // Takes the next bytes of the stream: at most one field or chunk piece.
  // Answers how many were taken (0 only once the stream has ended). Raises
  // the protocol error for a version it does not know.
  size_t Step(std::span<const uint8_t> bytes);
  bool Done() const { return done_; }
  // The bytes taken so far and those that the lengths read announce.
  int64_t Declared() const { return taken_ + chunk_left_; }

 private:
  void FieldDone();

  uint8_t field_[4] = {};
  size_t field_have_ = 0;
  // Widths of the fields still to come, the next last: 1 (version, flags),
  // 4 (an int32 chunk length) or 2 (a uint16 name length).
  std::vector<uint8_t> fields_{1, 1};
  bool version_read_ = false;
  bool flags_read_ = false;
  int64_t chunk_left_ = 0;
  int64_t taken_ = 0;
  bool done_ = false;
};

}  // namespace kuv
