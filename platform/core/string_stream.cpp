/*
 * Reads, writes and seeks over an owned string through one position, which may lie past the end
 * until a write fills the gap or SetSize pulls it back.
 */
#include "platform/core/string_stream.h"

#include <cstring>

#include "platform/core/stream_position.h"

namespace kuv {

int64_t TStringStream::Read(void* buffer, int64_t count) { return ReadAt(bytes_.data(), GetSize(), pos_, buffer, count); }

int64_t TStringStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  auto bytes = static_cast<const char*>(buffer);
  // As a memory stream: a write past the end appends after the gap it fills.
  if (pos_ > GetSize()) bytes_.resize(static_cast<size_t>(pos_));
  // With 10 bytes held, position 8 and count 5, 2 bytes overwrite and 3 are appended, which makes
  // 13.
  int64_t inside = std::min(count, GetSize() - pos_);
  if (inside > 0) std::memcpy(bytes_.data() + pos_, bytes, static_cast<size_t>(inside));
  bytes_.append(bytes + inside, static_cast<size_t>(count - inside));
  pos_ += count;
  return count;
}

int64_t TStringStream::Seek(int64_t offset, SeekOrigin origin) { return pos_ = SeekTarget(pos_, GetSize(), offset, origin); }

void TStringStream::SetSize(int64_t size) {
  bytes_.resize(static_cast<size_t>(std::max<int64_t>(0, size)));
  pos_ = std::min(pos_, GetSize());
}

std::string TStringStream::TakeString() {
  // The string left behind is empty, so the position goes back to its start.
  pos_ = 0;
  return std::exchange(bytes_, std::string());
}

}  // namespace kuv
