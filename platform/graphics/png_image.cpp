/*
 * Turns PNG bytes into a premultiplied picture raster, and a raster back into PNG bytes. Decode
 * and Encode own the libpng structs and the buffers, while a helper for each makes the libpng
 * calls under a setjmp. An error inside those calls goes to PngError, which keeps the message and
 * jumps back into the helper; the helper answers false, the structs are destroyed, and then an
 * Exception carries the message out.
 */
#include "platform/graphics/png_image.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "platform/core/exception.h"
#include "platform/graphics/cairo_dc.h"

namespace kuv {

namespace {

// libpng reports through these: the message is kept, then control jumps back.
struct TPngErrors {
  char Message[200] = "";
};

void PngError(png_structp png, png_const_charp message) {
  auto* errors = static_cast<TPngErrors*>(png_get_error_ptr(png));
  std::snprintf(errors->Message, sizeof errors->Message, "%s", message);
  // libpng does not let an error handler return, and the jump runs no destructors on its way.
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

struct TPngSource {
  const std::string* Bytes;
  size_t Pos;
};

void PngRead(png_structp png, png_bytep out, size_t count) {
  auto* src = static_cast<TPngSource*>(png_get_io_ptr(png));
  // Pos stays within the size, so the subtraction cannot wrap as Pos + count could. png_error does
  // not return, so short input never reaches the copy.
  if (count > src->Bytes->size() - src->Pos) png_error(png, "PNG image is truncated");
  std::memcpy(out, src->Bytes->data() + src->Pos, count);
  src->Pos += count;
}

void PngWrite(png_structp png, png_bytep data, size_t count) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), count);
}

void PngFlush(png_structp) {}

// Runs the libpng steps under its error jump; false when one failed. No
// object with a destructor lives in this frame.
bool PngDecodeSteps(png_structp png, png_infop info, TPngSource* source, std::unique_ptr<TCairoDC>* raster,
                    std::vector<png_bytep>* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, source, PngRead);
  png_set_user_limits(png, static_cast<png_uint_32>(kMaxPicturePixels), static_cast<png_uint_32>(kMaxPicturePixels));
  png_set_chunk_malloc_max(png, 8u << 20);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  // The limits above bound each side alone; this bounds their product, in 64 bits because two
  // 32-bit sides can overflow 32.
  if (int64_t{w} * h > kMaxPicturePixels) png_error(png, "PNG image is too large");
  // From here to the filler, palette, grey, 16-bit and alpha-less images are brought to four bytes
  // a pixel (B, G, R, A), with alpha 255 where the image has none. The row pointers below are w
  // pixels of four bytes apart and rely on that size.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  *raster = NewPictureRaster(w, h);
  uint32_t* pixels = (*raster)->Pixels();
  rows->resize(h);
  for (png_uint_32 y = 0; y < h; ++y) (*rows)[y] = reinterpret_cast<png_bytep>(pixels + int64_t{y} * w);
  png_read_image(png, rows->data());
  return true;
}

}  // namespace

std::unique_ptr<TCairoDC> TPngImage::Decode(const std::string& bytes) {
  TPngErrors errors;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, PngError, PngWarning);
  if (!png) throw Exception("PNG decoder unavailable");
  png_infop info = png_create_info_struct(png);
  TPngSource source{&bytes, 0};
  std::unique_ptr<TCairoDC> raster;
  std::vector<png_bytep> rows;
  bool ok = false;
  try {
    // A null info skips the steps and leaves the message empty. The raster and rows belong to this
    // frame, so a jump inside the steps still leaves them to be destroyed normally.
    ok = info && PngDecodeSteps(png, info, &source, &raster, &rows);
  } catch (...) {
    // A C++ exception, such as a failed resize of the rows, does not take the error jump, so the
    // structs are freed here before it goes on.
    png_destroy_read_struct(&png, &info, nullptr);
    throw;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) throw Exception(std::string("PNG image is not valid: ") + errors.Message);
  // Premultiply: cairo keeps colours multiplied by their alpha.
  uint32_t* p = raster->Pixels();
  for (int64_t i = 0, n = int64_t{raster->Width()} * raster->Height(); i < n; ++i) {
    uint32_t v = p[i], a = v >> 24;
    // With alpha 128 a colour of 200 becomes 200 * 128 / 255 = 100; at alpha 255 nothing would
    // change.
    if (a != 255)
      p[i] = (a << 24) | ((((v >> 16) & 0xFF) * a / 255) << 16) | ((((v >> 8) & 0xFF) * a / 255) << 8) |
             ((v & 0xFF) * a / 255);
  }
  raster->PixelsChanged();
  return raster;
}

namespace {

bool PngEncodeSteps(png_structp png, png_infop info, std::string* out, std::vector<png_bytep>* rows, int w, int h) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, PngWrite, PngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_bgr(png);
  png_write_info(png, info);
  png_write_image(png, rows->data());
  png_write_end(png, info);
  return true;
}

}  // namespace

std::string TPngImage::Encode(TCairoDC& pixels) {
  const int w = pixels.Width(), h = pixels.Height();
  // Unpremultiplied BGRA rows, as PNG keeps colours apart from alpha.
  std::vector<uint32_t> plain(pixels.Pixels(), pixels.Pixels() + int64_t{w} * h);
  for (uint32_t& v : plain) {
    uint32_t a = v >> 24;
    // Alpha 0 would divide by zero, so such pixels go out as stored. A colour of 100 at alpha 128
    // becomes 100 * 255 / 128 = 199. Each colour must be at most its alpha, or the result passes
    // 255 and spills into the next channel.
    if (a != 255 && a != 0)
      v = (a << 24) | ((((v >> 16) & 0xFF) * 255 / a) << 16) | ((((v >> 8) & 0xFF) * 255 / a) << 8) |
          ((v & 0xFF) * 255 / a);
  }
  std::vector<png_bytep> rows(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) rows[y] = reinterpret_cast<png_bytep>(plain.data() + int64_t{y} * w);
  TPngErrors errors;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, PngError, PngWarning);
  if (!png) throw Exception("PNG encoder unavailable");
  png_infop info = png_create_info_struct(png);
  std::string out;
  bool ok = info && PngEncodeSteps(png, info, &out, &rows, w, h);
  png_destroy_write_struct(&png, &info);
  if (!ok) throw Exception(std::string("PNG image cannot be written: ") + errors.Message);
  return out;
}

}  // namespace kuv
