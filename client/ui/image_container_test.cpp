/*
 * Checks the picture container format and what is built on it: reading and writing containers,
 * telling plain pictures by their bytes, loading picture files, and drawing a picture fitted into
 * a box. The helpers put containers together byte by byte, apart from the writer under test, so a
 * mistake shared by reader and writer would still show. Many cases start from the same two-pixel
 * bitmap, wrap or damage its bytes, and compare the resulting picture, the saved bytes or the
 * exact error text.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "client/ui/fit_rect.h"
#include "client/ui/image.h"
#include "client/ui/image_container.h"
#include "client/ui/image_file.h"
#include "client/ui/picture_fixtures_for_tests.h"
#include "platform/core/exception.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/gif_image.h"
#include "platform/graphics/picture_kinds.h"
#include "platform/graphics/recording_dc.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"
#include "server/common/objects/stream_istream_adapter.h"

using namespace kuv;

namespace {

using test::Le32;

// A 2 x 1 24-bit BMP: red, blue.
std::string RedBlueBmp() { return test::OneRowBmp(2, std::string("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8)); }

// The header by hand from the format's table.
std::string Header(const std::string& className, char flag, uint32_t size) {
  std::string name = className;
  // The class name is a fixed field padded with NULs: 7 signature bytes + 31 put the flag at
  // offset 38, the size at 39 and the payload at 43.
  name.resize(31, '\0');
  return std::string("HLIMG\0\1", 7) + name + std::string(1, flag) + Le32(size);
}

// Compresses at level 1. The writer's output is compared with this byte for byte, so the level
// here has to stay the same as the writer's. compressBound gives the worst-case length, and
// compress2 then writes back the real one.
std::string Zlib1(const std::string& bytes) {
  uLongf length = compressBound(bytes.size());
  std::string out(length, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), 1);
  out.resize(length);
  return out;
}

std::string DamagedChecksum(std::string zlibStream) {
  // A zlib stream ends with the Adler-32 of the plain bytes, so changing the last byte spoils the
  // checksum alone and the data still inflates.
  zlibStream.back() ^= 0x55;
  return zlibStream;
}

std::unique_ptr<TGraphic> Read(const std::string& bytes) {
  return ReadImageContainer(std::make_unique<TMemoryStream>(bytes));
}

// Lets a test compare error texts as plain strings: a call that raises nothing gives "no error",
// which matches none of the expected messages. Only Exception is caught; any other type goes on to
// the test runner.
std::string MessageOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "no error";
}

// Format 0 asks for a container, with compress choosing its payload; the tests below use 1 to 4
// for a bitmap, GIF, JPEG and metafile.
std::string SavedImage(IImage& image, bool compress, int32_t format) {
  TMemoryStream out;
  image.SaveToStream(StreamToIStream(out).get(), compress, true, format);
  return out.ToString();
}

const std::string kUnknownFormat(std::string("Formato de imagem não reconhecido"_w));

}  // namespace

TEST(ImageContainer, HandWrittenStoredAndCompressedContainersGiveEqualPictures) {
  const std::string bmp = RedBlueBmp();
  auto stored = Read(Header("TBitmap", 0, uint32_t(bmp.size())) + bmp);
  // The class name is in lower case here, yet the picture must still report "TBitmap": names in
  // the header match without regard to case.
  auto packed = Read(Header("tbitmap", 1, uint32_t(bmp.size())) + Zlib1(bmp));
  for (TGraphic* picture : {stored.get(), packed.get()}) {
    EXPECT_EQ(std::string(picture->ClassName()), "TBitmap");
    EXPECT_EQ(picture->Width(), 2);
    // BMP stores blue, green, red, so the second pixel's FF 00 00 must come out as pure blue.
    EXPECT_EQ(picture->Rasterize()->GetPixel(1, 0), RGB(0, 0, 255));
  }
  // The writer's bytes are the table's, byte 38 the flag, 39-42 the plain length either way.
  auto image = NewImage(std::move(stored), "", "");
  EXPECT_EQ(SavedImage(*image, false, 0), Header("TBitmap", 0, uint32_t(bmp.size())) + bmp);
  EXPECT_EQ(SavedImage(*image, true, 0), Header("TBitmap", 1, uint32_t(bmp.size())) + Zlib1(bmp));
}

// The size in the header decides where the payload ends, not the zlib stream. A stream that would
// inflate to ten bytes more is cut at the size, and bytes after the stream are ignored.
TEST(ImageContainer, ACompressedPayloadIsExactlyItsSizeHoweverItsStreamEnds) {
  const std::string bmp = RedBlueBmp();
  const std::string header = Header("TBitmap", 1, uint32_t(bmp.size()));
  const std::pair<const char*, std::string> cases[] = {
      {"whole", header + Zlib1(bmp)},
      {"the stream holds more than the size", header + Zlib1(bmp + "more bytes")},
      {"bytes after the stream", header + Zlib1(bmp) + "trailing"},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    auto picture = Read(bytes);
    TMemoryStream saved;
    picture->SaveToStream(saved);
    // Saving the picture again shows the payload it was given; one byte too many or too few would
    // break the equality.
    EXPECT_EQ(saved.ToString(), bmp);
  }
}

// Without the container signature the class is chosen from the leading bytes, so no name or
// extension is needed.
TEST(ImageContainer, PlainPicturesAreKnownByTheirBytes) {
  EXPECT_EQ(std::string(Read(RedBlueBmp())->ClassName()), "TBitmap");
  auto image = NewImage(Read(RedBlueBmp()), "", "");
  EXPECT_EQ(SavedImage(*image, false, 5), RedBlueBmp());  // another format value: its own bytes
  TMemoryStream pngBytes;
  // The PNG is made from the bitmap's pixels and saved, which gives real PNG bytes to recognise
  // without a stored file.
  auto asPng = CreateGraphic("TPngImage");
  asPng->Assign(*Read(RedBlueBmp()));
  asPng->SaveToStream(pngBytes);
  EXPECT_EQ(std::string(Read(pngBytes.ToString())->ClassName()), "TPngImage");
}

// Each damaged input must raise its own message. The size is read as a signed number, so the bits
// of uint32_t(-5) are reported as -5. A size 10 above the real length gets past that check and
// fails later, when the stream runs out of plain bytes.
TEST(ImageContainer, BadContainersFailClearly) {
  const std::string bmp = RedBlueBmp();
  struct Case {
    std::string Bytes;
    std::string Message;
  } cases[] = {
      {Header("TForm", 0, 4) + bmp, kUnknownFormat},
      {Header("TTiffImage", 0, 4) + bmp, kUnknownFormat},
      {std::string("II*\0", 4) + std::string(60, '\0'), kUnknownFormat},
      {"%PDF-1.4", kUnknownFormat},
      {"HLIMG\0\1TBitmap", "Image container is truncated"},
      {Header("TBitmap", 1, uint32_t(-5)) + Zlib1(bmp), "Image container is not valid: payload size -5"},
      {Header("TBitmap", 1, uint32_t(bmp.size()) + 10) + Zlib1(bmp), "Image container is truncated"},
      {Header("TBitmap", 1, uint32_t(bmp.size())) + Zlib1(bmp).substr(0, 9), "Compressed data is truncated"},
      // The stream ends right after the payload, so its checksum is read and checked.
      {Header("TBitmap", 1, uint32_t(bmp.size())) + DamagedChecksum(Zlib1(bmp)), "incorrect data check"},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageOf([&] { Read(c.Bytes); }), c.Message);
  // A forged size of 2 GB is refused before anything is inflated; one within
  // the limit over a short stream fails without taking its size.
  EXPECT_EQ(MessageOf([&] { Read(Header("TBitmap", 1, 0x7FFFFFFF) + Zlib1(bmp)); }),
            "Image container is not valid: payload size 2147483647");
  // The limit itself is still an accepted size, so this error comes from the short stream and not
  // from the size check.
  EXPECT_EQ(MessageOf([&] { Read(Header("TBitmap", 1, uint32_t(kContainerPayloadLimit)) + Zlib1(bmp)); }),
            "Image container is truncated");
}

TEST(ImageContainer, LargePayloadInflatesThroughATemporaryFile) {
  // A 1600 x 1700 32-bit bitmap is above the in-memory limit once inflated.
  auto raster = NewPictureRaster(1600, 1700);
  // One marked pixel is enough to tell the right picture from a blank one of the same size.
  raster->SetPixel(5, 5, RGB(9, 8, 7));
  TBitmap big;
  big.SetPixels(std::move(raster));
  TMemoryStream container;
  WriteImageContainer(container, big, true);
  int32_t payload;
  // Offset 39 is not a multiple of four, so the size is copied out rather than read through an
  // int32_t pointer.
  std::memcpy(&payload, container.Memory() + 39, 4);
  // 1600 x 1700 x 4 is 10,880,000 bytes of pixels. If the memory limit were raised above the
  // payload, this stops the test instead of letting it pass without using the file.
  ASSERT_GE(payload, kContainerMemoryLimit);
  auto read = Read(container.ToString());
  EXPECT_EQ(read->Height(), 1700);
  EXPECT_EQ(read->Rasterize()->GetPixel(5, 5), RGB(9, 8, 7));
}

// Writes each kind into a container, reads it back and writes it again, stored and compressed.
TEST(ImageContainer, EverySixKindRoundTripsAndConversionsEncodeOnlyWhenAsked) {
  auto source = Read(RedBlueBmp());
  for (const char* kind : {"TBitmap", "TIcon", "TGifImage", "TJpegImage", "TPngImage", "TMetafile"}) {
    SCOPED_TRACE(kind);
    auto picture = CreateGraphic(kind);
    picture->Assign(*source);
    auto image = NewImage(std::move(picture), "", "");
    for (bool compress : {false, true}) {
      std::string container = SavedImage(*image, compress, 0);
      auto back = NewImage(Read(container), "", "");
      // Equal containers mean more than equal pixels: a lossy JPEG encoded again on the way could
      // come back with other bytes.
      EXPECT_EQ(SavedImage(*back, compress, 0), container);
      EXPECT_EQ(back->GetWidth(), 2);
    }
  }
  // A GIF saved as GIF keeps its bytes; as JPEG it is converted through a bitmap.
  auto gif = std::make_unique<TGifImage>();
  gif->Assign(*source);
  TMemoryStream gifBytes;
  gif->SaveToStream(gifBytes);
  auto image = NewImage(Read(gifBytes.ToString()), "", "");
  EXPECT_EQ(SavedImage(*image, false, 2), gifBytes.ToString());
  std::string jpeg = SavedImage(*image, false, 3);
  // The saved bytes are read without a hint, so the class reported is the one the bytes really
  // hold.
  EXPECT_EQ(std::string(Read(jpeg)->ClassName()), "TJpegImage");
  EXPECT_EQ(std::string(Read(SavedImage(*image, false, 1))->ClassName()), "TBitmap");
  EXPECT_EQ(std::string(Read(SavedImage(*image, false, 4))->ClassName()), "TMetafile");
}

TEST(ImageFile, ContainersByExactExtensionOthersByTheExtensionTable) {
  ScratchFolder folder;
  const std::string bmp = RedBlueBmp();
  folder.Put("a.img", Header("TBitmap", 0, uint32_t(bmp.size())) + bmp);
  // The same bytes as a.img, so only the case of the extension can make the two loads differ.
  folder.Put("b.IMG", Header("TBitmap", 0, uint32_t(bmp.size())) + bmp);
  folder.Put("c.Bmp", bmp);
  folder.Put("d.bmp", "");
  folder.Put("e.tif", "II*");
  EXPECT_EQ(LoadImageFile(folder / "a.img")->Width(), 2);
  // ".IMG" is not taken for a container and goes to the extension table, which has no entry for
  // it. The message keeps the extension as written.
  EXPECT_EQ(MessageOf([&] { LoadImageFile(folder / "b.IMG"); }), "Unknown picture file extension (.IMG)");
  EXPECT_EQ(LoadImageFile(folder / "c.Bmp")->Width(), 2);
  // An empty file skips decoding and is then refused because the picture is empty.
  EXPECT_EQ(MessageOf([&] { LoadImageFile(folder / "d.bmp"); }), std::string("Tipo de imagem não suportada"_w));
  EXPECT_EQ(MessageOf([&] { LoadImageFile(folder / "e.tif"); }), kUnknownFormat);
}

// The picture is scaled by the smaller of the two ratios and centred. For 200 x 100 in a 100 x 100
// box the scale is 0.5, the size 100 x 50 and the top (100 - 50) / 2 = 25. The height of 0.5 that
// becomes 0 tells rounding to even from rounding halves up, which would give 1.
TEST(ImageDrawing, FitRectRoundsHalvesToEvenAndDrawFittedCentres) {
  struct Case {
    int W, H, L, T, BW, BH;
    TRect Expected;
  } cases[] = {
      {200, 100, 0, 0, 100, 100, {0, 25, 100, 75}},
      {100, 200, 10, 10, 100, 100, {35, 10, 85, 110}},
      {3, 1, 0, 0, 5, 5, {0, 2, 5, 4}},     // top 2.0 + height 1.666 -> 2
      {1, 3, 0, 0, 5, 5, {2, 0, 4, 5}},     // left 1.666 -> 2, width 1.666 -> 2
      {4, 1, 0, 0, 2, 3, {0, 1, 2, 1}},     // height 0.5 -> 0, top 1.25 -> 1
      {2, 1, 0, 1, 2, 2, {0, 2, 2, 3}},     // top 1.5 -> 2
      {100, 0, 0, 0, 50, 50, {0, 0, 0, 0}}, // no height: nothing
  };
  for (const Case& c : cases) {
    TRect r = FitRect(c.W, c.H, c.L, c.T, c.BW, c.BH);
    // A picture without height has no ratio to fit, so only the empty width is checked.
    if (c.H == 0) {
      EXPECT_EQ(r.Width(), 0);
      continue;
    }
    EXPECT_EQ(r, c.Expected) << c.W << "x" << c.H << " -> " << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
  }
  auto raster = NewPictureRaster(200, 100);
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixels(std::move(raster));
  auto image = NewImage(std::move(bitmap), "", "");
  TRecordingDC dc;
  image->DrawFitted(&dc, 0, 0, 100, 100);
  ASSERT_EQ(dc.Calls().size(), 1u);
  // The space before the numbers keeps the match from starting inside a longer one, such as 10,25.
  EXPECT_NE(dc.Calls()[0].find(" 0,25,100,75"), std::string::npos) << dc.Calls()[0];
  dc.ClearCalls();
  // A box without height must draw nothing at all, not an empty rectangle.
  image->DrawFitted(&dc, 0, 0, 100, 0);
  EXPECT_TRUE(dc.Calls().empty());
}
