#pragma once
// Streams through zlib (the RFC 1950 format): a compressor that writes into
// another stream and a decompressor that reads from one, as the platform's
// compression streams do.
#include <cstdint>
#include <memory>

#include "platform/core/stream.h"

typedef struct z_stream_s z_stream;

namespace kuv {

// Write-only. Finish ends the zlib stream; the destructor finishes it when
// Finish was not called (and keeps quiet about a failure then).
class TZCompressionStream : public TStream {
 public:
  TZCompressionStream(TStream& destination, int level);
  ~TZCompressionStream() override;
  TZCompressionStream(const TZCompressionStream&) = delete;
  TZCompressionStream& operator=(const TZCompressionStream&) = delete;

  int64_t Write(const void* buffer, int64_t count) override;
  void Finish();
  // Reading, seeking and sizing raise "Invalid stream operation"; the
  // position (Seek 0 from Current) answers the bytes written.
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  void SetSize(int64_t size) override;

 private:
  void Deflate(int flush);

  TStream& destination_;
  std::unique_ptr<z_stream> zs_;
  int64_t written_ = 0;
  bool finished_ = false;
};

// Read-only, from source's position. Data that is not valid zlib raises
// the library's message; data that ends before its stream does raises
// "Compressed data is truncated". Reads past the stream's end answer 0.
class TZDecompressionStream : public TStream {
 public:
  explicit TZDecompressionStream(TStream& source);
  ~TZDecompressionStream() override;
  TZDecompressionStream(const TZDecompressionStream&) = delete;
  TZDecompressionStream& operator=(const TZDecompressionStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  // Seek 0 from Current answers the bytes read; other seeks raise.
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  void SetSize(int64_t size) override;

 private:
  TStream& source_;
  std::unique_ptr<z_stream> zs_;
  std::unique_ptr<uint8_t[]> input_;
  int64_t read_ = 0;
  bool ended_ = false;
};

}  // namespace kuv
