/*
 * Reads and writes JPEG bytes through libjpeg, turning its error exits into exceptions. Decode and
 * Encode own the libjpeg struct, the error record and the buffers, while the two step functions
 * make the libjpeg calls that can fail and answer false when one does. InstallJpegErrors has to
 * run before the steps, and the struct is destroyed after them on success and on failure alike.
 */
#include "platform/graphics/jpeg_image.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <cstdlib>
#include <vector>

#include "platform/core/exception.h"
#include "platform/graphics/cairo_dc.h"

namespace kuv {

namespace {

// libjpeg's error exit jumps back here with its message kept.
struct TJpegErrors {
  // Must stay the first member: JpegErrorExit casts libjpeg's pointer to this manager back to the
  // whole struct.
  jpeg_error_mgr Manager;
  jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX] = "";
};

void JpegErrorExit(j_common_ptr info) {
  auto* errors = reinterpret_cast<TJpegErrors*>(info->err);
  info->err->format_message(info, errors->Message);
  // libjpeg's error_exit must not return. The jump runs no destructors, so objects that own memory
  // belong in the callers of the step functions.
  longjmp(errors->Jump, 1);
}

// Warnings (level -1) are damaged data, such as a file cut short: they fail
// the picture rather than show it half grey. Trace messages are dropped.
void JpegMessage(j_common_ptr info, int level) {
  if (level < 0) JpegErrorExit(info);
}

void InstallJpegErrors(TJpegErrors& errors, jpeg_common_struct& info) {
  // Set before the create call, which can already report an error and keeps this pointer.
  info.err = jpeg_std_error(&errors.Manager);
  errors.Manager.error_exit = JpegErrorExit;
  errors.Manager.emit_message = JpegMessage;
}

// Takes plain pointers and keeps no owning locals, as a jump out of libjpeg would skip their
// destructors. The raster lives in the caller.
bool JpegDecodeSteps(jpeg_decompress_struct* info, TJpegErrors* errors, const std::string* bytes,
                     std::unique_ptr<TCairoDC>* raster) {
  if (setjmp(errors->Jump)) return false;
  jpeg_create_decompress(info);
  jpeg_mem_src(info, reinterpret_cast<const unsigned char*>(bytes->data()), static_cast<unsigned long>(bytes->size()));
  jpeg_read_header(info, TRUE);
  // Only the header has been read here, so an oversized picture is refused before its raster is
  // made.
  if (int64_t{info->image_width} * info->image_height > kMaxPicturePixels) {
    std::snprintf(errors->Message, sizeof errors->Message, "JPEG image is too large");
    return false;
  }
  info->out_color_space = JCS_EXT_BGRA;  // cairo's byte order, alpha 255
  jpeg_start_decompress(info);
  *raster = NewPictureRaster(info->output_width, info->output_height);
  uint32_t* pixels = (*raster)->Pixels();
  while (info->output_scanline < info->output_height) {
    // Rows lie without gaps: in a picture 100 wide, row 3 starts at pixel 300. jpeg_read_scanlines
    // advances output_scanline, which ends the loop.
    JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels + int64_t{info->output_scanline} * info->output_width);
    jpeg_read_scanlines(info, &row, 1);
  }
  jpeg_finish_decompress(info);
  return true;
}

bool JpegEncodeSteps(jpeg_compress_struct* info, TJpegErrors* errors, TCairoDC* pixels, unsigned char** out,
                     unsigned long* size) {
  if (setjmp(errors->Jump)) return false;
  jpeg_create_compress(info);
  jpeg_mem_dest(info, out, size);
  info->image_width = static_cast<JDIMENSION>(pixels->Width());
  info->image_height = static_cast<JDIMENSION>(pixels->Height());
  info->input_components = 4;
  info->in_color_space = JCS_EXT_BGRX;
  // The defaults depend on in_color_space, so it is set first; the quality comes after, as the
  // defaults would overwrite it.
  jpeg_set_defaults(info);
  jpeg_set_quality(info, TJpegImage::kQuality, TRUE);
  jpeg_start_compress(info, TRUE);
  uint32_t* data = pixels->Pixels();
  while (info->next_scanline < info->image_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(data + int64_t{info->next_scanline} * info->image_width);
    jpeg_write_scanlines(info, &row, 1);
  }
  jpeg_finish_compress(info);
  return true;
}

}  // namespace

std::unique_ptr<TCairoDC> TJpegImage::Decode(const std::string& bytes) {
  // Zeroed, so that destroying it does nothing if creation failed before memory was set up.
  jpeg_decompress_struct info{};
  TJpegErrors errors;
  InstallJpegErrors(errors, *reinterpret_cast<jpeg_common_struct*>(&info));
  std::unique_ptr<TCairoDC> raster;
  bool ok = false;
  // Making the raster can throw a C++ exception, which passes by the setjmp path; libjpeg's memory
  // is released here before it goes on.
  try {
    ok = JpegDecodeSteps(&info, &errors, &bytes, &raster);
  } catch (...) {
    jpeg_destroy_decompress(&info);
    throw;
  }
  jpeg_destroy_decompress(&info);
  if (!ok) throw Exception(std::string("JPEG image is not valid: ") + errors.Message);
  raster->PixelsChanged();
  return raster;
}

std::string TJpegImage::Encode(TCairoDC& pixels) {
  // JPEG has no alpha: the colours go over white, as the picture shows on a page.
  auto flat = std::make_unique<TCairoDC>(pixels.Width(), pixels.Height());
  flat->AlphaBlend(pixels, {0, 0, pixels.Width(), pixels.Height()}, {0, 0, pixels.Width(), pixels.Height()}, 255);
  jpeg_compress_struct info{};
  TJpegErrors errors;
  InstallJpegErrors(errors, *reinterpret_cast<jpeg_common_struct*>(&info));
  // Starting from null and 0 makes libjpeg allocate the buffer with malloc, hence std::free below.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  bool ok = JpegEncodeSteps(&info, &errors, flat.get(), &out, &size);
  jpeg_destroy_compress(&info);
  std::string bytes = ok ? std::string(reinterpret_cast<const char*>(out), size) : std::string();
  std::free(out);
  if (!ok) throw Exception(std::string("JPEG image cannot be written: ") + errors.Message);
  return bytes;
}

}  // namespace kuv
