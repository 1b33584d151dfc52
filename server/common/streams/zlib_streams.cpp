#include "server/common/streams/zlib_streams.h"

#include <zlib.h>

#include <algorithm>

#include "platform/core/exception.h"

namespace kuv {

namespace {

constexpr size_t kZlibBufferSize = 64 * 1024;

[[noreturn]] void InvalidZlibOperation() { throw Exception("Invalid stream operation"); }

[[noreturn]] void RaiseZlibError(const z_stream& zs, int code) {
  throw Exception(zs.msg ? zs.msg : zError(code));
}

}  // namespace

TZCompressionStream::TZCompressionStream(TStream& destination, int level)
    : destination_(destination), zs_(std::make_unique<z_stream>()) {
  int code = deflateInit(zs_.get(), level);
  if (code != Z_OK) RaiseZlibError(*zs_, code);
}

TZCompressionStream::~TZCompressionStream() {
  try {
    Finish();
  } catch (const Exception&) {
  }
  deflateEnd(zs_.get());
}

void TZCompressionStream::Deflate(int flush) {
  uint8_t out[kZlibBufferSize];
  for (;;) {
    zs_->next_out = out;
    zs_->avail_out = sizeof out;
    int code = deflate(zs_.get(), flush);
    if (code == Z_STREAM_ERROR) RaiseZlibError(*zs_, code);
    destination_.WriteBuffer(out, static_cast<int64_t>(sizeof out - zs_->avail_out));
    if (flush == Z_FINISH ? code == Z_STREAM_END : (zs_->avail_in == 0 && zs_->avail_out != 0)) return;
  }
}

int64_t TZCompressionStream::Write(const void* buffer, int64_t count) {
  if (finished_) InvalidZlibOperation();
  const auto* at = static_cast<const uint8_t*>(buffer);
  for (int64_t left = count; left > 0;) {
    uInt piece = static_cast<uInt>(std::min<int64_t>(left, 1 << 30));
    zs_->next_in = const_cast<Bytef*>(at);
    zs_->avail_in = piece;
    Deflate(Z_NO_FLUSH);
    at += piece;
    left -= piece;
  }
  written_ += count;
  return count;
}

void TZCompressionStream::Finish() {
  if (finished_) return;
  finished_ = true;
  zs_->next_in = nullptr;
  zs_->avail_in = 0;
  Deflate(Z_FINISH);
}

int64_t TZCompressionStream::Read(void*, int64_t) { InvalidZlibOperation(); }
int64_t TZCompressionStream::Seek(int64_t offset, SeekOrigin origin) {
  if (offset != 0 || origin != SeekOrigin::Current) InvalidZlibOperation();
  return written_;
}
void TZCompressionStream::SetSize(int64_t) { InvalidZlibOperation(); }

TZDecompressionStream::TZDecompressionStream(TStream& source)
    : source_(source), zs_(std::make_unique<z_stream>()), input_(new uint8_t[kZlibBufferSize]) {
  int code = inflateInit(zs_.get());
  if (code != Z_OK) RaiseZlibError(*zs_, code);
}

TZDecompressionStream::~TZDecompressionStream() { inflateEnd(zs_.get()); }

int64_t TZDecompressionStream::Read(void* buffer, int64_t count) {
  if (ended_ || count <= 0) return 0;
  zs_->next_out = static_cast<Bytef*>(buffer);
  zs_->avail_out = static_cast<uInt>(std::min<int64_t>(count, 1 << 30));
  const uInt wanted = zs_->avail_out;
  while (zs_->avail_out > 0) {
    if (zs_->avail_in == 0) {
      zs_->next_in = input_.get();
      zs_->avail_in = static_cast<uInt>(source_.Read(input_.get(), kZlibBufferSize));
      if (zs_->avail_in == 0) throw Exception("Compressed data is truncated");
    }
    int code = inflate(zs_.get(), Z_NO_FLUSH);
    if (code == Z_STREAM_END) {
      ended_ = true;
      // What the source holds after the zlib stream is not ours: step back over it.
      source_.Seek(-static_cast<int64_t>(zs_->avail_in), SeekOrigin::Current);
      zs_->avail_in = 0;
      break;
    }
    if (code != Z_OK && code != Z_BUF_ERROR) RaiseZlibError(*zs_, code);
  }
  const int64_t got = wanted - zs_->avail_out;
  read_ += got;
  return got;
}

int64_t TZDecompressionStream::Write(const void*, int64_t) { InvalidZlibOperation(); }
int64_t TZDecompressionStream::Seek(int64_t offset, SeekOrigin origin) {
  if (offset != 0 || origin != SeekOrigin::Current) InvalidZlibOperation();
  return read_;
}
void TZDecompressionStream::SetSize(int64_t) { InvalidZlibOperation(); }

}  // namespace kuv
