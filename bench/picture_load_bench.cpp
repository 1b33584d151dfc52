// Pictures through the image manager's LoadFromStream against the decoder
// called directly on the same bytes: a 2-megapixel (1600 x 1250) JPEG and
// PNG, as plain files and in image containers stored and compressed. Each
// runs several times; compare the min and median of a row with its
// decoder's row (the goal: within 1.25 x).
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "client/ui/image_container.h"
#include "client/ui/image_manager.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/graphics/png_image.h"
#include "server/common/objects/stream_istream_adapter.h"

namespace {

using namespace kuv;

// 1600 x 1250 = 2,000,000 pixels. The source picture is made at this size, while the direct
// decoders take theirs from the file.
constexpr int kWidth = 1600, kHeight = 1250;

// The "min" statistic over the times of a row's repetitions. It dereferences the smallest element,
// so the list must not be empty.
double Least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// A photograph-like picture: smooth gradients with some noise.
TRasterGraphic& Source() {
  // Made on the first call and kept until the program ends, so the reference handed out stays
  // valid.
  static TJpegImage* source = [] {
    auto raster = NewPictureRaster(kWidth, kHeight);
    uint32_t* p = raster->Pixels();
    // The fixed seed gives the same noise, and so the same picture, in each run.
    std::mt19937 random(5);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        uint32_t n = random() % 24;
        // Opaque pixels: red grows with x, green with y, blue along the diagonal. Red at x = 800
        // is 127 plus noise of 0 to 23. Near the right edge the sum can pass 255 and the mask
        // wraps it: 254 + 23 = 277 becomes 21. Blue reaches at most 2848 / 12 = 237.
        p[int64_t{y} * kWidth + x] = 0xFF000000u | (((x * 255 / kWidth + n) & 0xFF) << 16) |
                                     (((y * 255 / kHeight + n) & 0xFF) << 8) | ((x + y) / 12 & 0xFF);
      }
    // The pixels were written through the raw pointer, so the raster is told of it before the
    // picture takes it over.
    raster->PixelsChanged();
    auto* jpeg = new TJpegImage;
    jpeg->SetPixels(std::move(raster));
    return jpeg;
  }();
  return *source;
}

// The picture's file bytes as kind (0 JPEG, 1 PNG).
const std::string& FileBytes(int kind) {
  static std::string bytes[2];
  // An empty string means this kind is not encoded yet; later calls return the kept bytes.
  if (bytes[kind].empty()) {
    std::unique_ptr<TRasterGraphic> picture;
    if (kind == 0)
      picture = std::make_unique<TJpegImage>();
    else
      picture = std::make_unique<TPngImage>();
    picture->Assign(Source());
    TMemoryStream out;
    picture->SaveToStream(out);
    bytes[kind] = out.ToString();
  }
  return bytes[kind];
}

// form: 0 the plain file, 1 a stored container, 2 a compressed one.
std::string Bytes(int kind, int form) {
  if (form == 0) return FileBytes(kind);
  // The file bytes are first read back into a picture, which is then written as a container; only
  // form 2 asks for compression.
  std::unique_ptr<TGraphic> picture = ReadImageContainer(std::make_unique<TMemoryStream>(FileBytes(kind)));
  TMemoryStream out;
  WriteImageContainer(out, *picture, form == 2);
  return out.ToString();
}

void DecodeJpegDirectly(const std::string& bytes, std::vector<uint32_t>& pixels) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors;
  // The standard handler ends the program on a fatal decoding error, which is why the calls below
  // check no results. It must be in place before the decompressor is created.
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&info, TRUE);
  // Four bytes a pixel, to fill one uint32_t each. It has to stand between reading the header,
  // which sets the default colour space, and starting the decompression, which fixes the output
  // size used below.
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  pixels.resize(size_t{info.output_width} * info.output_height);
  // jpeg_read_scanlines moves output_scanline on, so the row pointer is worked out again for each
  // line. All lines must be read before jpeg_finish_decompress.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels.data() + size_t{info.output_scanline} * info.output_width);
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
}

void DecodePngDirectly(const std::string& bytes, std::vector<uint32_t>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
  // The begin call fills in the width and height from the header; the format is chosen after it
  // and before the finish call converts the pixels. The row stride of 0 there means rows with no
  // gaps.
  image.format = PNG_FORMAT_BGRA;
  pixels.resize(size_t{image.width} * image.height);
  png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
}

void BM_DecoderDirectly(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const std::string bytes = FileBytes(kind);
  // Kept across iterations, so after the first one the resize finds the memory already there.
  std::vector<uint32_t> pixels;
  for (auto _ : state) {
    kind == 0 ? DecodeJpegDirectly(bytes, pixels) : DecodePngDirectly(bytes, pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetLabel(kind == 0 ? "jpeg" : "png");
}
BENCHMARK(BM_DecoderDirectly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)
    ->ComputeStatistics("min", Least);

void BM_LoadFromStream(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0)), form = static_cast<int>(state.range(1));
  const std::string bytes = Bytes(kind, form);
  RegisterImageManager();
  TImageManager* manager = NewCOMObject<TImageManager>();
  // Holds a reference to the manager for the whole loop, which itself calls through the plain
  // pointer.
  IntfPtr<IImageManager> hold(manager);
  for (auto _ : state) {
    // A new stream for each load, so that reading starts at the first byte.
    TMemoryStream stream(bytes);
    IntfPtr<IImage> image;
    manager->LoadFromStream(StreamToIStream(stream).get(), image);
    benchmark::DoNotOptimize(image.get());
  }
  static const char* forms[] = {"plain", "stored", "compressed"};
  state.SetLabel(std::string(kind == 0 ? "jpeg " : "png ") + forms[form]);
}
// Two kinds by three forms make six rows, each repeated five times.
BENCHMARK(BM_LoadFromStream)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Repetitions(5)->ComputeStatistics("min", Least);

}  // namespace

BENCHMARK_MAIN();
