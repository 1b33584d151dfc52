#include "server/common/streams/zlib_chunk.h"

#include <zlib.h>

#include <algorithm>

#include "platform/core/exception.h"

namespace kuv {
namespace {

// Ends the stream, then raises its message.
[[noreturn]] void RaiseZlib(int code, z_stream& stream) {
  std::string message = stream.msg != nullptr ? stream.msg : zError(code);
  inflateEnd(&stream);
  throw Exception(message);
}

}  // namespace

std::string ZlibCompress(std::string_view bytes) {
  uLongf length = compressBound(static_cast<uLong>(bytes.size()));
  std::string packed(length, '\0');
  int code = compress2(reinterpret_cast<Bytef*>(packed.data()), &length,
                       reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()), 1);
  if (code != Z_OK) throw Exception(zError(code));
  packed.resize(length);
  return packed;
}

std::string ZlibDecompress(std::string_view bytes, size_t sizeHint, size_t maxBytes) {
  z_stream stream{};
  int code = inflateInit(&stream);
  if (code != Z_OK) throw Exception(zError(code));
  std::string out(std::min(maxBytes, sizeHint > 0 ? sizeHint : (bytes.size() + 255) / 256 * 256), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  size_t produced = 0;
  for (;;) {
    if (produced == out.size()) {
      if (out.size() >= maxBytes) {
        inflateEnd(&stream);
        throw Exception("Dados descomprimidos excedem " + std::to_string(maxBytes) + " bytes");
      }
      out.resize(std::min(maxBytes, std::max<size_t>(out.size() * 2, 256)));
    }
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
    stream.avail_out = static_cast<uInt>(out.size() - produced);
    code = inflate(&stream, Z_NO_FLUSH);
    produced = out.size() - stream.avail_out;
    if (code == Z_STREAM_END) break;
    // Input that ends before the stream does is as corrupt as a bad block.
    if (code == Z_BUF_ERROR && stream.avail_in == 0) code = Z_DATA_ERROR;
    if (code != Z_OK && code != Z_BUF_ERROR) RaiseZlib(code, stream);
  }
  inflateEnd(&stream);
  out.resize(produced);
  return out;
}

}  // namespace kuv
