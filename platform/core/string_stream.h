#pragma once
// TStringStream: a stream whose bytes are a string of its own, given and
// taken whole by move. A large result handed from its writer to its reader
// this way is never copied, and its memory goes back to the system once
// freed, where a memory stream's large block would stay kept for reuse by
// the library that freed it.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/core/stream.h"

namespace kuv {

class TStringStream : public TStream {
 public:
  TStringStream() = default;
  explicit TStringStream(std::string bytes) : bytes_(std::move(bytes)) {}
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  void SetSize(int64_t size) override;
  int64_t GetSize() override { return static_cast<int64_t>(bytes_.size()); }

  // Room for bytes in all, so that writes up to them do not copy the string as it grows.
  void Reserve(int64_t bytes) { bytes_.reserve(static_cast<size_t>(std::max<int64_t>(bytes, 0))); }
  // The bytes, which the stream holds no more.
  std::string TakeString();

 private:
  std::string bytes_;
  int64_t pos_ = 0;
};

}  // namespace kuv
