#include "client/ui/image_container.h"

#include <libdeflate.h>
#include <zlib.h>

#include <cstring>
#include <optional>

#include "platform/core/exception.h"
#include "platform/graphics/picture_bytes.h"
#include "platform/graphics/picture_kinds.h"
#include "platform/text/cp1252.h"
#include "server/common/streams/temp_stream.h"
#include "server/common/streams/zlib_streams.h"

namespace kuv {

namespace {

constexpr std::string_view kContainerSignature = "HLIMG";
constexpr size_t kClassNameField = 31;

[[noreturn]] void UnknownImageFormat() { throw Exception(std::string("Formato de imagem não reconhecido"_w)); }

struct TContainerHeader {
  std::string ClassName;
  bool Compressed = false;
  int32_t PayloadSize = 0;
};

// Inflates exactly size bytes from source through zlib's stream, into memory
// or a temporary file.
std::unique_ptr<TStream> InflatePayloadStreaming(TStream& source, int32_t size) {
  std::unique_ptr<TStream> out;
  if (size < kContainerMemoryLimit)
    out = std::make_unique<TMemoryStream>();
  else
    out = std::make_unique<TTempStream>(TTempStream::kModeReadWrite);
  TZDecompressionStream z(source);
  char buffer[65536];
  for (int64_t left = size; left > 0;) {
    int64_t got = z.Read(buffer, std::min<int64_t>(left, sizeof buffer));
    if (got <= 0) throw Exception("Image container is truncated");
    out->WriteBuffer(buffer, got);
    left -= got;
  }
  out->SetPosition(0);
  return out;
}

struct TDecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// The whole zlib stream of a payload kept in memory, inflated in one step
// by libdeflate, which takes a fraction of zlib's streaming time (the main
// cost of a compressed container beside the decoder). Empty when it does
// not take the stream whole: the payload is not exactly size bytes, or the
// data is bad; the source is then back where it was.
std::optional<std::string> InflatePayloadAtOnce(TStream& source, int32_t size) {
  thread_local std::unique_ptr<libdeflate_decompressor, TDecompressorFree> decompressor(
      libdeflate_alloc_decompressor());
  if (!decompressor) return std::nullopt;
  const int64_t start = source.Position();
  // A stream deflate wrote is never longer than its bound.
  const int64_t compressed = std::min<int64_t>(source.GetSize() - start, compressBound(uLong(size)));
  // Deflate packs at most 1032 bytes into one: less input cannot fill the payload.
  if (compressed <= 0 || compressed * 1032 < size) return std::nullopt;
  std::string input(size_t(compressed), '\0');
  source.ReadBuffer(input.data(), compressed);
  std::string payload(size_t(size), '\0');
  size_t used = 0, got = 0;
  libdeflate_result result = libdeflate_zlib_decompress_ex(decompressor.get(), input.data(), input.size(),
                                                           payload.data(), payload.size(), &used, &got);
  if (result != LIBDEFLATE_SUCCESS || got != payload.size()) {
    source.SetPosition(start);
    return std::nullopt;
  }
  source.SetPosition(start + int64_t(used));
  return payload;
}

// Inflates exactly size bytes from source. Where the one-step inflate does
// not take it, zlib's stream reads exactly size bytes, and gives the errors.
std::unique_ptr<TStream> InflatePayload(TStream& source, int32_t size) {
  if (size < 0 || size > kContainerPayloadLimit)
    throw Exception("Image container is not valid: payload size " + std::to_string(size));
  if (size < kContainerMemoryLimit)
    if (std::optional<std::string> payload = InflatePayloadAtOnce(source, size))
      return std::make_unique<TMemoryStream>(std::move(*payload));
  return InflatePayloadStreaming(source, size);
}

}  // namespace

std::unique_ptr<TGraphic> ReadImageContainer(std::unique_ptr<TStream> stream) {
  char head[kContainerHeaderSize];
  const int64_t got = stream->Read(head, kContainerHeaderSize);
  const std::string_view read(head, static_cast<size_t>(got));
  TContainerHeader header;
  if (read.substr(0, kContainerSignature.size()) == kContainerSignature) {
    TPictureReader in(read, "Image container");
    in.Seek(7);
    std::string_view name = in.Bytes(kClassNameField);
    header.ClassName = std::string(name.substr(0, name.find('\0')));
    header.Compressed = in.U8() != 0;
    header.PayloadSize = in.I32();
  } else {
    stream->SetPosition(0);
    header.ClassName = SniffGraphicClass(read);
  }
  if (header.ClassName.empty() || !IsGraphicClassRegistered(header.ClassName)) UnknownImageFormat();
  std::unique_ptr<TGraphic> picture = CreateGraphic(header.ClassName);
  if (!picture) UnknownImageFormat();
  if (header.Compressed) {
    std::unique_ptr<TStream> payload = InflatePayload(*stream, header.PayloadSize);
    picture->LoadFromStream(*payload);
  } else {
    picture->LoadFromStream(*stream);
  }
  return picture;
}

void WriteImageContainer(TStream& stream, TGraphic& picture, bool compress) {
  TMemoryStream bytes;
  picture.SaveToStream(bytes);
  if (bytes.GetSize() > INT32_MAX) throw Exception("Image container payload is too large");
  TPictureWriter header;
  header.Bytes(kContainerSignature);
  header.U8(0);
  header.U8(1);
  std::string name(picture.ClassName());
  name.resize(kClassNameField, '\0');
  header.Bytes(name);
  header.U8(compress ? 1 : 0);
  header.I32(static_cast<int32_t>(bytes.GetSize()));
  stream.WriteBuffer(header.Out().data(), kContainerHeaderSize);
  if (!compress) {
    stream.WriteBuffer(bytes.Memory(), bytes.GetSize());
    return;
  }
  TZCompressionStream z(stream, 1);
  z.WriteBuffer(bytes.Memory(), bytes.GetSize());
  z.Finish();
}

}  // namespace kuv
