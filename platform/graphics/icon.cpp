/*
 * Turns icon bytes into a raster and a raster into icon bytes. Reading walks the directory for the
 * entry with the largest area, then picks the PNG or the DIB decoder by the first four bytes of
 * that image. Writing makes a file of one entry holding a DIB, so an icon read from a PNG entry is
 * encoded as a DIB.
 */
#include "platform/graphics/icon.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/picture_bytes.h"
#include "platform/graphics/png_image.h"

namespace kuv {

namespace {

constexpr std::string_view kPngSignature("\x89PNG", 4);

// A PNG image inside an icon file.
class TIconPng : public TPngImage {
 public:
  std::unique_ptr<TCairoDC> DecodeBytes(const std::string& bytes) { return Decode(bytes); }
};

}  // namespace

std::unique_ptr<TCairoDC> TIcon::Decode(const std::string& bytes) {
  TPictureReader in(bytes, "Icon image");
  if (in.U16() != 0 || in.U16() != 1) throw Exception("Icon image is not valid");
  const uint16_t count = in.U16();
  if (count == 0) throw Exception("Icon image is not valid: no image");
  uint32_t bestSize = 0, bestOffset = 0, bestArea = 0;
  for (uint16_t i = 0; i < count; ++i) {
    uint32_t w = in.U8(), h = in.U8();
    in.Bytes(6);
    uint32_t size = in.U32(), offset = in.U32();
    // A stored 0 stands for 256, so a 0 x 0 entry counts 65536 and beats 48 x 48 with 2304.
    uint32_t area = (w ? w : 256) * (h ? h : 256);
    // Strictly greater: among equal areas the first entry wins, whatever its colour depth.
    if (i == 0 || area > bestArea) bestArea = area, bestSize = size, bestOffset = offset;
  }
  in.Seek(bestOffset);
  std::string_view image = in.Bytes(bestSize);
  if (image.substr(0, 4) == kPngSignature) return TIconPng().DecodeBytes(std::string(image));
  return DecodeDib(image, true);
}

std::string TIcon::Encode(TCairoDC& pixels) {
  if (pixels.Width() > 256 || pixels.Height() > 256) throw Exception("Icon image cannot be larger than 256 x 256");
  std::string dib = EncodeDib(pixels, true);
  TPictureWriter out;
  out.U16(0);
  out.U16(1);
  out.U16(1);
  // 256 & 0xFF is 0, the directory's form of 256.
  out.U8(static_cast<uint8_t>(pixels.Width() & 0xFF));
  out.U8(static_cast<uint8_t>(pixels.Height() & 0xFF));
  out.U8(0);
  out.U8(0);
  out.U16(1);
  out.U16(32);
  out.U32(static_cast<uint32_t>(dib.size()));
  // The image follows the 6-byte header and the single 16-byte entry.
  out.U32(22);
  out.Bytes(dib);
  return std::move(out.Out());
}

}  // namespace kuv
