/*
 * Turns GIF bytes into a raster and a raster into GIF bytes, with giflib reading and writing
 * strings in memory through two callbacks. Decoding makes a raster of the logical screen's size,
 * collects the first frame's colour indexes together with the graphics control read before it, and
 * then paints them in. Encoding flattens the pixels onto white, numbers their colours exactly or
 * by quantization, and writes a single frame.
 */
#include "platform/graphics/gif_image.h"

#include <gif_lib.h>

#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/core/exception.h"
#include "platform/graphics/cairo_dc.h"

namespace kuv {

namespace {

struct TGifSource {
  const std::string* Bytes;
  size_t Pos;
};

int GifRead(GifFileType* gif, GifByteType* out, int count) {
  auto* src = static_cast<TGifSource*>(gif->UserData);
  // The count is cut to what is left, so Pos never passes the end; once the bytes run out this
  // returns 0, which giflib takes as a failed read.
  size_t n = std::min(static_cast<size_t>(count < 0 ? 0 : count), src->Bytes->size() - src->Pos);
  std::memcpy(out, src->Bytes->data() + src->Pos, n);
  src->Pos += n;
  return static_cast<int>(n);
}

int GifWrite(GifFileType* gif, const GifByteType* data, int count) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(count));
  return count;
}

[[noreturn]] void GifFailed(const char* doing, int code) {
  // giflib has no text for codes it does not know and returns null for them.
  const char* text = GifErrorString(code);
  throw Exception(std::string(doing) + ": " + (text ? text : "unknown error"));
}

// Closes the reader on every way out of decoding, the exceptions included.
struct TGifReading {
  GifFileType* File = nullptr;
  ~TGifReading() {
    int error = 0;
    if (File) DGifCloseFile(File, &error);
  }
};

// The first frame's colour indexes, rows in order (interlaced frames come
// in four passes). Only the first frame is read: later ones cost nothing.
std::vector<GifPixelType> ReadFirstFrame(GifFileType* gif, GraphicsControlBlock& control) {
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) != GIF_OK) GifFailed("GIF image is not valid", gif->Error);
    if (type == TERMINATE_RECORD_TYPE) throw Exception("GIF image is not valid: no frame");
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) != GIF_OK) GifFailed("GIF image is not valid", gif->Error);
      // ext[0] is the block's length and its data starts at ext + 1. A later graphics control
      // before the frame replaces an earlier one.
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) DGifExtensionToGCB(ext[0], ext + 1, &control);
      // The remaining sub-blocks have to be read up to the null one, or the next record would be
      // looked for in the middle of this extension.
      while (ext)
        if (DGifGetExtensionNext(gif, &ext) != GIF_OK) GifFailed("GIF image is not valid", gif->Error);
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) != GIF_OK) GifFailed("GIF image is not valid", gif->Error);
    const GifImageDesc& d = gif->Image;
    // The frame has a size of its own, apart from the screen's, so it is checked before memory is
    // taken for it; the product is formed in 64 bits.
    if (d.Width < 1 || d.Height < 1 || int64_t{d.Width} * d.Height > kMaxPicturePixels)
      throw Exception("GIF image is not valid: frame of " + std::to_string(d.Width) + " x " + std::to_string(d.Height));
    std::vector<GifPixelType> bits(static_cast<size_t>(int64_t{d.Width} * d.Height));
    // With 10 interlaced rows the passes fill rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7
    // and 9. Lines arrive in that order, and each is stored at its final row.
    static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < (d.Interlace ? 4 : 1); ++pass)
      for (int y = d.Interlace ? kStart[pass] : 0; y < d.Height; y += d.Interlace ? kStep[pass] : 1)
        if (DGifGetLine(gif, bits.data() + int64_t{y} * d.Width, d.Width) != GIF_OK)
          GifFailed("GIF image is not valid", gif->Error);
    return bits;
  }
}

// The first frame over the logical screen, transparent where the frame
// leaves it or marks its transparent colour.
void PaintFrame(GifFileType* gif, const std::vector<GifPixelType>& bits, const GraphicsControlBlock& control,
                TCairoDC& raster) {
  const GifImageDesc& d = gif->Image;
  // The frame's own colour map goes before the screen's.
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
  if (!map) throw Exception("GIF image is not valid: no colour map");
  uint32_t* pixels = raster.Pixels();
  const int64_t w = raster.Width(), h = raster.Height();
  for (int64_t y = 0; y < d.Height; ++y) {
    int64_t sy = d.Top + y;
    // A frame may reach past the screen; those rows and columns are skipped, as the raster has no
    // pixels for them.
    if (sy < 0 || sy >= h) continue;
    for (int64_t x = 0; x < d.Width; ++x) {
      int64_t sx = d.Left + x;
      if (sx < 0 || sx >= w) continue;
      int index = bits[y * d.Width + x];
      // Skipped pixels keep the alpha 0 the raster started with, and so do indexes beyond the
      // colour map.
      if (index == control.TransparentColor || index >= map->ColorCount) continue;
      const GifColorType& c = map->Colors[index];
      pixels[sy * w + sx] = 0xFF000000u | (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
    }
  }
  raster.PixelsChanged();
}

// A picture of at most 256 colours keeps them exactly; false when it has more.
bool ExactPalette(const std::vector<GifByteType>& red, const std::vector<GifByteType>& green,
                  const std::vector<GifByteType>& blue, std::vector<GifByteType>& indexes,
                  std::vector<GifColorType>& palette) {
  std::unordered_map<uint32_t, GifByteType> seen;
  for (size_t i = 0; i < red.size(); ++i) {
    uint32_t rgb = (uint32_t{red[i]} << 16) | (uint32_t{green[i]} << 8) | blue[i];
    // The size is taken before the insertion, so the third distinct colour gets index 2. For a
    // 257th the index would wrap to 0, but the size check returns before the palette is touched.
    auto [at, added] = seen.emplace(rgb, static_cast<GifByteType>(seen.size()));
    if (added) {
      if (seen.size() > 256) return false;
      palette[at->second] = {red[i], green[i], blue[i]};
    }
    indexes[i] = at->second;
  }
  return true;
}

}  // namespace

std::unique_ptr<TCairoDC> TGifImage::Decode(const std::string& bytes) {
  // giflib holds a pointer to this, so it is declared before the reading and outlives it.
  TGifSource source{&bytes, 0};
  TGifReading reading;
  int error = 0;
  reading.File = DGifOpen(&source, GifRead, &error);
  if (!reading.File) GifFailed("GIF image is not valid", error);
  GifFileType* gif = reading.File;
  auto raster = NewPictureRaster(gif->SWidth, gif->SHeight);
  GraphicsControlBlock control{};
  // A zeroed block would make colour 0 transparent in a GIF without a graphics control.
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  std::vector<GifPixelType> bits = ReadFirstFrame(gif, control);
  PaintFrame(gif, bits, control, *raster);
  return raster;
}

std::string TGifImage::Encode(TCairoDC& pixels) {
  const int w = pixels.Width(), h = pixels.Height();
  const int64_t count = int64_t{w} * h;
  std::vector<GifByteType> red(count), green(count), blue(count), indexes(count);
  const uint32_t* p = pixels.Pixels();
  for (int64_t i = 0; i < count; ++i) {
    // Over white, as the picture shows on a page: GIF has no partial alpha.
    uint32_t v = p[i], a = v >> 24;
    // The channels are already multiplied by alpha, so white only adds 255 - a: red 128 at alpha
    // 128 gives 128 + 127 = 255, and a clear pixel gives 255 in each channel.
    red[i] = static_cast<GifByteType>(((v >> 16) & 0xFF) + 255 - a);
    green[i] = static_cast<GifByteType>(((v >> 8) & 0xFF) + 255 - a);
    blue[i] = static_cast<GifByteType>((v & 0xFF) + 255 - a);
  }
  std::vector<GifColorType> palette(256);
  if (!ExactPalette(red, green, blue, indexes, palette)) {
    // Quantizing writes all indexes and the palette anew, over what the exact attempt left half
    // filled.
    int colors = 256;
    if (GifQuantizeBuffer(static_cast<unsigned>(w), static_cast<unsigned>(h), &colors, red.data(), green.data(),
                          blue.data(), indexes.data(), palette.data()) != GIF_OK)
      throw Exception("GIF image cannot be written: colour reduction failed");
  }
  ColorMapObject* map = GifMakeMapObject(256, palette.data());
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, GifWrite, &error);
  if (!gif) {
    GifFreeMapObject(map);
    GifFailed("GIF image cannot be written", error);
  }
  // The frame brings no colour map of its own and uses the screen's; the first failing call stops
  // the rest.
  bool ok = EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < h; ++y) ok = EGifPutLine(gif, indexes.data() + int64_t{y} * w, w) == GIF_OK;
  // Read before closing, which frees gif.
  error = gif->Error;
  int closeError = 0;
  // Closing writes the file's end, so its failure counts too, but an earlier error is the one
  // reported.
  if (EGifCloseFile(gif, &closeError) != GIF_OK && ok) {
    ok = false;
    error = closeError;
  }
  GifFreeMapObject(map);
  if (!ok) GifFailed("GIF image cannot be written", error);
  return out;
}

}  // namespace kuv
