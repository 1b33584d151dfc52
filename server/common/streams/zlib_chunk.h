#pragma once
// One chunk of the file service in the zlib format (deflate with the zlib
// header and checksum), compressed as one block.
#include <string>
#include <string_view>

namespace kuv {

// Level 1: chunks are compressed for speed.
std::string ZlibCompress(std::string_view bytes);
// The first output buffer holds sizeHint bytes (when 0: the input's length
// rounded up to a multiple of 256) and grows as needed, up to maxBytes.
// Raises the compression library's message for a stream that is not valid
// zlib, and "Dados descomprimidos excedem N bytes" past maxBytes.
std::string ZlibDecompress(std::string_view bytes, size_t sizeHint, size_t maxBytes);

}  // namespace kuv
