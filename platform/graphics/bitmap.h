#pragma once
// TBitmap, the bitmap picture, and the device-independent bitmap (DIB) it
// and the icon are stored as.
//
// BMP file:   0 "BM" | 2 u32 file size | 6 u32 reserved | 10 u32 offset of the pixels | 14 the DIB
// DIB header: u32 header size (12, or 40 and more) | width | height (below 0: rows top down) |
//             u16 planes | u16 bits per pixel (1, 4, 8, 16, 24, 32) | u32 compression (0 plain,
//             3 bit fields) | ... | u32 colours used; then 3 u32 masks for bit fields under a
//             40-byte header; then the palette (4 bytes a colour, 3 under a 12-byte header);
//             then the rows, bottom up, each padded to 4 bytes. An icon's DIB has twice the
//             height: the colour rows, then a 1-bit mask whose set bits are transparent.
#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/graphic.h"

namespace kuv {

// What the alpha bytes of 32-bit pixels hold: straight alpha (a bitmap
// file's, all zeros meaning opaque), alpha the colours are already
// multiplied by (an alpha-blend record's), or nothing (opaque pixels).
enum class TDibAlpha { daStraight, daPremultiplied, daIgnored };

// Pixels from a DIB (withMask: an icon's, with its doubled height and
// mask); rowsAt, when not 0, is where the rows start within dib.
std::unique_ptr<TCairoDC> DecodeDib(std::string_view dib, bool withMask, size_t rowsAt = 0,
                                    TDibAlpha alpha = TDibAlpha::daStraight);
// A DIB of the pixels: 24 bits per pixel when every pixel is opaque, else 32.
std::string EncodeDib(TCairoDC& pixels, bool withMask);

class TBitmap : public TRasterGraphic {
 public:
  const char* ClassName() const override { return "TBitmap"; }

 protected:
  std::unique_ptr<TCairoDC> Decode(const std::string& bytes) override;
  std::string Encode(TCairoDC& pixels) override;
  std::optional<TPoint> HeaderSize(const std::string& bytes) override;
  // When transparent: a copy in which the bottom-left pixel's colour is clear.
  TCairoDC& Shown() override;

 private:
  std::unique_ptr<TCairoDC> masked_;
  uint64_t maskedVersion_ = 0;  // of the pixels masked_ was made from
};

}  // namespace kuv
