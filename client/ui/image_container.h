#pragma once
// The image container file (".img"): one picture with its class name, its
// own saved bytes stored or compressed. All integers little-endian.
//
// | Offset | Size | Field                                                              |
// |--------|------|--------------------------------------------------------------------|
// | 0      | 5    | signature "HLIMG"                                                  |
// | 5      | 1    | 0                                                                  |
// | 6      | 1    | version, written as 1                                              |
// | 7      | 31   | class name ("TBitmap", "TJpegImage" ...), ended by a zero byte     |
// | 38     | 1    | 0: payload stored; other: payload compressed                       |
// | 39     | 4    | payload size: signed 32-bit, the picture's bytes before compression |
// | 43     | rest | payload: the picture's own format, or it as one zlib stream (level 1) |
//
// Readers test the signature only (not byte 5 nor the version). A stored
// payload is read by the picture from the rest of the stream; a compressed
// one is inflated to exactly payload-size bytes first, in memory below
// kContainerMemoryLimit bytes, else in a temporary file. A compressed
// payload above kContainerPayloadLimit is refused before it is inflated: no
// picture kind needs more than a 32-bit bitmap of the largest size (a few
// megabytes of zeros would otherwise fill gigabytes of disk and memory).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/stream.h"
#include "platform/graphics/graphic.h"

namespace kuv {

inline constexpr int64_t kContainerHeaderSize = 43;
inline constexpr int64_t kContainerMemoryLimit = 10485760;
inline constexpr int64_t kContainerPayloadLimit = 4 * kMaxPicturePixels + (int64_t{1} << 20);

// A container, or a plain picture file known by its first bytes. Raises
// "Formato de imagem não reconhecido" for neither, or for a class name that
// is not registered or has no picture kind. Frees the stream.
std::unique_ptr<TGraphic> ReadImageContainer(std::unique_ptr<TStream> stream);

// The 43-byte header with the picture's class name, then its bytes.
void WriteImageContainer(TStream& stream, TGraphic& picture, bool compress);

}  // namespace kuv
