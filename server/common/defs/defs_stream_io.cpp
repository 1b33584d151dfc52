#include "server/common/defs/defs_stream_io.h"

#include <algorithm>
#include <typeinfo>

#include "platform/core/exception.h"

namespace kuv {

TDefsStreamReader::TDefsStreamReader(TStream& stream) : stream_(stream) {
  // That very class: another may read its bytes otherwise.
  if (typeid(stream) != typeid(TMemoryStream)) return;
  memory_ = static_cast<TMemoryStream*>(&stream);
  position_ = memory_->Position();
}

TDefsStreamReader::~TDefsStreamReader() {
  if (memory_) memory_->SetPosition(position_);
}

void TDefsStreamReader::TakeAll(void* buffer, int64_t count) {
  if (!memory_) return stream_.ReadBuffer(buffer, count);
  if (count > 0 && Take(buffer, count) != count) throw Exception("Stream read error");
}

std::string TDefsStreamReader::ReadChars(size_t n) {
  std::string s(n, '\0');
  TakeAll(s.data(), static_cast<int64_t>(n));
  return s;
}

std::string TDefsStreamReader::ReadPartialChars(size_t n) {
  std::string s(n, '\0');
  s.resize(static_cast<size_t>(std::max<int64_t>(0, Take(s.data(), static_cast<int64_t>(n)))));
  return s;
}

void TDefsStreamReader::SkipPartial(size_t n) { ReadPartialChars(n); }

void TDefsStreamWriter::Flush(TStream& stream) {
  stream.WriteBuffer(bytes_.data(), static_cast<int64_t>(size_));
  size_ = 0;
}

void TDefsStreamWriter::Grow(size_t count) { bytes_.resize(std::max(bytes_.size() * 2, size_ + count)); }

}  // namespace kuv
