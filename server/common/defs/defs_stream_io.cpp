#include "server/common/defs/defs_stream_io.h"

#include <algorithm>

namespace kuv {

std::string TDefsStreamReader::ReadChars(size_t n) {
  std::string s(n, '\0');
  stream_.ReadBuffer(s.data(), static_cast<int64_t>(n));
  return s;
}

std::string TDefsStreamReader::ReadPartialChars(size_t n) {
  std::string s(n, '\0');
  s.resize(static_cast<size_t>(std::max<int64_t>(0, stream_.Read(s.data(), static_cast<int64_t>(n)))));
  return s;
}

void TDefsStreamReader::SkipPartial(size_t n) { ReadPartialChars(n); }

void TDefsStreamWriter::Flush(TStream& stream) {
  stream.WriteBuffer(bytes_.data(), static_cast<int64_t>(size_));
  size_ = 0;
}

void TDefsStreamWriter::Grow(size_t count) { bytes_.resize(std::max(bytes_.size() * 2, size_ + count)); }

}  // namespace kuv
