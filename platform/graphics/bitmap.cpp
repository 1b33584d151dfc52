/*
 * Decodes device-independent bitmaps, bare or behind a file header, into rasters of premultiplied
 * 32-bit pixels, and encodes such rasters again. One reader passes through the decoding steps in a
 * fixed order: ReadDibLayout parses the header and checks lengths, ReadRows takes the colour rows,
 * and ApplyMask takes the one-bit mask behind them. TBitmap adds the 14-byte file header around
 * this and keeps a masked copy for transparent display.
 */
#include "platform/graphics/bitmap.h"

#include <algorithm>
#include <vector>

#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/picture_bytes.h"

namespace kuv {

namespace {

constexpr const char* kBitmapWhat = "Bitmap image";

[[noreturn]] void InvalidBitmap(const std::string& why) { throw Exception("Bitmap image is not valid: " + why); }

// Scales each colour by its alpha and rounds down: 200 at alpha 128 becomes 100.
uint32_t Premultiplied(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
}

// One channel of a bit-field mask, scaled to 0..255.
struct TChannel {
  uint32_t Mask = 0;
  int Shift = 0;
  uint32_t Max = 0;
  // For mask 0x7C00 the shift is 10 and Max is 31. A zero mask must return early, as the loop
  // would find no set bit to stop at.
  explicit TChannel(uint32_t mask) : Mask(mask) {
    if (!mask) return;
    while (!((mask >> Shift) & 1)) ++Shift;
    Max = mask >> Shift;
  }
  // With mask 0x7C00 the value 0x4000 gives 16, and 16 * 255 / 31 is 131. An absent channel reads
  // as 0.
  uint32_t Of(uint32_t v) const { return Max ? ((v & Mask) >> Shift) * 255 / Max : 0; }
};

struct TDibHeader {
  int64_t Width = 0, Height = 0;
  bool TopDown = false;
  uint16_t Bits = 0;
  uint32_t Compression = 0;
  uint32_t Masks[4] = {0, 0, 0, 0};
  std::vector<uint32_t> Palette;  // 0x00RRGGBB
};

TDibHeader ReadDibHeader(TPictureReader& in, bool withMask) {
  TDibHeader h;
  uint32_t size = in.U32();
  bool core = size == 12;
  // The size counts its own four bytes, which are already read, hence the + 4.
  if (!core && (size < 40 || size > in.Remaining() + 4)) InvalidBitmap("header size " + std::to_string(size));
  uint32_t colorsUsed = 0;
  if (core) {
    h.Width = in.U16();
    h.Height = static_cast<int16_t>(in.U16());
    in.U16();
    h.Bits = in.U16();
  } else {
    h.Width = in.I32();
    h.Height = in.I32();
    in.U16();
    h.Bits = in.U16();
    h.Compression = in.U32();
    in.Bytes(12);  // image size, resolution
    colorsUsed = in.U32();
    in.U32();
    // Headers from 52 bytes on hold three colour masks, and from 56 bytes on an alpha mask too.
    if (size >= 52)
      for (int i = 0; i < (size >= 56 ? 4 : 3); ++i) h.Masks[i] = in.U32();
    // Skips the rest of a longer header: of 124 bytes, 56 are read and 68 passed over.
    in.Seek(in.Position() + (size - (size >= 56 ? 56 : size >= 52 ? 52 : 40)));
    // A 40-byte header has no room for masks, so with bit fields they follow it, without one for
    // alpha.
    if (size == 40 && h.Compression == 3)
      for (int i = 0; i < 3; ++i) h.Masks[i] = in.U32();
  }
  if (h.Height < 0) {
    h.TopDown = true;
    h.Height = -h.Height;
  }
  // The stored height counts colour rows and mask rows together: 64 means a picture 32 high.
  if (withMask) h.Height /= 2;
  if (h.Compression != 0 && !(h.Compression == 3 && (h.Bits == 16 || h.Bits == 32)))
    InvalidBitmap("compression " + std::to_string(h.Compression));
  if (h.Bits != 1 && h.Bits != 4 && h.Bits != 8 && h.Bits != 16 && h.Bits != 24 && h.Bits != 32)
    InvalidBitmap(std::to_string(h.Bits) + " bits per pixel");
  // Uncompressed pixels have fixed layouts, which replace any masks a longer header brought: 5
  // bits per channel at 16 bits, 8 at 32.
  if (h.Compression == 0 && h.Bits == 16) {
    h.Masks[0] = 0x7C00, h.Masks[1] = 0x3E0, h.Masks[2] = 0x1F;
  } else if (h.Compression == 0 && h.Bits == 32) {
    h.Masks[0] = 0xFF0000, h.Masks[1] = 0xFF00, h.Masks[2] = 0xFF, h.Masks[3] = 0xFF000000;
  }
  if (h.Bits <= 8) {
    // A count of 0 means the full palette, 16 entries at 4 bits per pixel.
    uint32_t count = colorsUsed ? colorsUsed : 1u << h.Bits;
    if (count > 256) InvalidBitmap(std::to_string(colorsUsed) + " colours");
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t bgr = core ? (in.U16() | (uint32_t{in.U8()} << 16)) : in.U32();
      h.Palette.push_back(bgr & 0xFFFFFF);
    }
  }
  return h;
}

// Rows are padded to whole groups of four bytes: 3 pixels of 24 bits are 9 bytes and take 12,
// since (72 + 31) / 32 is 3.
int64_t RowBytes(int64_t width, int bits) { return (width * bits + 31) / 32 * 4; }

void ReadRows(const TDibHeader& h, TPictureReader& in, TCairoDC& raster, TDibAlpha alphaMode) {
  const int64_t stride = RowBytes(h.Width, h.Bits);
  TChannel r(h.Masks[0]), g(h.Masks[1]), b(h.Masks[2]), a(h.Masks[3]);
  uint32_t* pixels = raster.Pixels();
  bool anyAlpha = false;
  for (int64_t row = 0; row < h.Height; ++row) {
    const auto* src = reinterpret_cast<const uint8_t*>(in.Bytes(static_cast<size_t>(stride)).data());
    // Rows are stored from the bottom up unless the height was negative, so stored row 0 is the
    // raster's last line.
    uint32_t* dst = pixels + (h.TopDown ? row : h.Height - 1 - row) * h.Width;
    for (int64_t x = 0; x < h.Width; ++x) {
      uint32_t rgb;
      uint32_t alpha = 255;
      if (h.Bits <= 8) {
        int64_t bit = x * h.Bits;
        // The leftmost pixel is in the highest bits: at 4 bits, pixel 1 starts at bit 4, the shift
        // is 0, and the low half of byte 0 is taken.
        uint32_t index = (src[bit / 8] >> (8 - h.Bits - bit % 8)) & ((1u << h.Bits) - 1);
        // An index beyond a short palette gives black instead of reading past its end.
        rgb = index < h.Palette.size() ? h.Palette[index] : 0;
      } else if (h.Bits == 24) {
        rgb = src[x * 3] | (src[x * 3 + 1] << 8) | (uint32_t{src[x * 3 + 2]} << 16);
      } else {
        uint32_t v = h.Bits == 16 ? (src[x * 2] | (src[x * 2 + 1] << 8))
                                  : (src[x * 4] | (src[x * 4 + 1] << 8) | (src[x * 4 + 2] << 16) |
                                     (uint32_t{src[x * 4 + 3]} << 24));
        rgb = (r.Of(v) << 16) | (g.Of(v) << 8) | b.Of(v);
        if (a.Mask && alphaMode != TDibAlpha::daIgnored) {
          alpha = a.Of(v);
          anyAlpha = anyAlpha || alpha != 0;
        }
      }
      if (alphaMode == TDibAlpha::daPremultiplied) {
        // A colour above its alpha is no premultiplied colour: it is cut to the alpha.
        auto channel = [&](int shift) { return std::min((rgb >> shift) & 0xFF, alpha) << shift; };
        dst[x] = (alpha << 24) | channel(16) | channel(8) | channel(0);
      } else {
        dst[x] = (alpha << 24) | rgb;  // multiplied below once the whole alpha channel is known
      }
    }
  }
  if (alphaMode == TDibAlpha::daStraight && a.Mask) {
    // An alpha channel of zeros is no alpha channel: the picture is opaque.
    // Otherwise the colours came in straight and take their alpha now.
    for (int64_t i = 0; i < h.Width * h.Height; ++i) {
      uint32_t p = pixels[i];
      pixels[i] = anyAlpha ? Premultiplied(p >> 24, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) : p | 0xFF000000u;
    }
  }
  raster.PixelsChanged();
}

// Expects the reader right behind the colour rows, where ReadRows leaves it. A set bit clears the
// pixel to 0, colour included, as premultiplied pixels need.
void ApplyMask(const TDibHeader& h, TPictureReader& in, TCairoDC& raster) {
  const int64_t stride = RowBytes(h.Width, 1);
  // The layout check covered only the colour rows, so the mask's length is checked here.
  if (stride * h.Height > static_cast<int64_t>(in.Remaining())) in.Truncated();
  uint32_t* pixels = raster.Pixels();
  for (int64_t row = 0; row < h.Height; ++row) {
    const auto* src = reinterpret_cast<const uint8_t*>(in.Bytes(static_cast<size_t>(stride)).data());
    uint32_t* dst = pixels + (h.TopDown ? row : h.Height - 1 - row) * h.Width;
    for (int64_t x = 0; x < h.Width; ++x)
      if ((src[x / 8] >> (7 - x % 8)) & 1) dst[x] = 0;
  }
  raster.PixelsChanged();
}

bool AllOpaque(TCairoDC& pixels) {
  const uint32_t* p = pixels.Pixels();
  return std::all_of(p, p + int64_t{pixels.Width()} * pixels.Height(), [](uint32_t v) { return (v >> 24) == 255; });
}

// The header, with in at the rows: sizes and the rows' length are checked
// before any raster is made.
TDibHeader ReadDibLayout(TPictureReader& in, bool withMask, size_t rowsAt) {
  TDibHeader h = ReadDibHeader(in, withMask);
  // An offset of 0 means the rows follow the header directly; a larger one may leave a gap, which
  // is skipped.
  if (rowsAt != 0) {
    if (rowsAt < in.Position()) InvalidBitmap("pixel offset inside the header");
    in.Seek(rowsAt);
  }
  CheckPictureSize(h.Width, h.Height);
  if (RowBytes(h.Width, h.Bits) * h.Height > static_cast<int64_t>(in.Remaining())) in.Truncated();
  return h;
}

// The DIB of a bitmap file and where its rows start within it.
std::string_view DibOfFile(std::string_view bytes, size_t& rowsAt) {
  TPictureReader in(bytes, kBitmapWhat);
  if (in.Bytes(2) != "BM") InvalidBitmap("no BM signature");
  in.Bytes(8);
  uint32_t offset = in.U32();
  if (offset < 14) InvalidBitmap("pixel offset " + std::to_string(offset));
  // The file counts from its first byte, the DIB from behind the 14-byte file header: 54 becomes
  // 40.
  rowsAt = offset - 14;
  return bytes.substr(14);
}

}  // namespace

std::unique_ptr<TCairoDC> DecodeDib(std::string_view dib, bool withMask, size_t rowsAt, TDibAlpha alpha) {
  TPictureReader in(dib, kBitmapWhat);
  TDibHeader h = ReadDibLayout(in, withMask, rowsAt);
  auto raster = NewPictureRaster(h.Width, h.Height);
  ReadRows(h, in, *raster, alpha);
  // A 32-bit picture has its own alpha channel, so its mask is left unread.
  if (withMask && h.Bits != 32) ApplyMask(h, in, *raster);
  return raster;
}

std::string EncodeDib(TCairoDC& pixels, bool withMask) {
  const int w = pixels.Width(), h = pixels.Height();
  // Without transparency the alpha byte is dropped, and a row takes 24 bits per pixel.
  const int bits = AllOpaque(pixels) ? 24 : 32;
  TPictureWriter out;
  out.U32(40);
  out.I32(w);
  // With a mask the height is doubled, the form that ReadDibHeader halves again.
  out.I32(withMask ? h * 2 : h);
  out.U16(1);
  out.U16(static_cast<uint16_t>(bits));
  out.U32(0);
  out.U32(static_cast<uint32_t>(RowBytes(w, bits) * h));
  // Both resolutions and both colour counts, left at zero.
  out.Bytes(std::string(16, '\0'));
  const uint32_t* p = pixels.Pixels();
  const std::string pad(static_cast<size_t>(RowBytes(w, bits) - int64_t{w} * (bits / 8)), '\0');
  for (int row = h - 1; row >= 0; --row) {
    for (int x = 0; x < w; ++x) {
      uint32_t v = p[int64_t{row} * w + x], a = v >> 24;
      // Undoes the premultiplication, rounding down: 100 at alpha 128 gives 199, so a colour first
      // stored as 200 can lose a step. Alpha 0 has no colour to recover and avoids a division by
      // zero.
      auto plain = [&](int shift) { return static_cast<uint8_t>(a ? ((v >> shift) & 0xFF) * 255 / a : 0); };
      out.U8(plain(0));
      out.U8(plain(8));
      out.U8(plain(16));
      if (bits == 32) out.U8(static_cast<uint8_t>(a));
    }
    out.Bytes(pad);
  }
  if (withMask) {
    const int64_t stride = RowBytes(w, 1);
    for (int row = h - 1; row >= 0; --row) {
      std::string mask(static_cast<size_t>(stride), '\0');
      for (int x = 0; x < w; ++x)
        if ((p[int64_t{row} * w + x] >> 24) == 0) mask[x / 8] = static_cast<char>(mask[x / 8] | (0x80 >> (x % 8)));
      out.Bytes(mask);
    }
  }
  return std::move(out.Out());
}

std::unique_ptr<TCairoDC> TBitmap::Decode(const std::string& bytes) {
  size_t rowsAt = 0;
  std::string_view dib = DibOfFile(bytes, rowsAt);
  return DecodeDib(dib, false, rowsAt);
}

// Runs the same header and length checks as Decode, so it raises for a file with missing rows, but
// makes no raster.
std::optional<TPoint> TBitmap::HeaderSize(const std::string& bytes) {
  size_t rowsAt = 0;
  TPictureReader in(DibOfFile(bytes, rowsAt), kBitmapWhat);
  TDibHeader h = ReadDibLayout(in, false, rowsAt);
  return TPoint{int(h.Width), int(h.Height)};
}

std::string TBitmap::Encode(TCairoDC& pixels) {
  std::string dib = EncodeDib(pixels, false);
  // The rows start at byte 54, as EncodeDib writes a 40-byte header and, at 24 or 32 bits, no
  // palette.
  uint32_t paletteless = 14 + 40;
  TPictureWriter out;
  out.Bytes("BM");
  out.U32(static_cast<uint32_t>(14 + dib.size()));
  out.U32(0);
  out.U32(paletteless);
  out.Bytes(dib);
  return std::move(out.Out());
}

TCairoDC& TBitmap::Shown() {
  if (!Transparent()) return *Pixels();
  // The copy is made again only when the pixel version has moved on since the last one.
  if (!masked_ || maskedVersion_ != PixelsVersion()) {
    masked_ = Rasterize();
    maskedVersion_ = PixelsVersion();
    uint32_t* p = masked_->Pixels();
    const int64_t count = int64_t{Width()} * Height();
    // The bottom left pixel names the transparent colour. It is copied out before the loop, which
    // sets that pixel itself to 0. The comparison covers all 32 bits, so the same colour with
    // another alpha stays.
    const uint32_t clear = p[int64_t{Height() - 1} * Width()];
    for (int64_t i = 0; i < count; ++i)
      if (p[i] == clear) p[i] = 0;
    masked_->PixelsChanged();
  }
  return *masked_;
}

}  // namespace kuv
