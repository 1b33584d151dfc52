/*
 * Checks the picture classes against files assembled byte by byte, so that a reader and writer
 * sharing the same mistake cannot pass unnoticed. Le16 and Le32 build the fields, Loaded and Saved
 * run a picture through memory streams, and PixelOf looks at the decoded result. Round trips
 * compare whole byte strings as well as pixels. The later tests cover lookup by name and content,
 * errors on damaged input, transparency and ownership of the clipboard.
 */
#include <gtest/gtest.h>

#include "platform/core/exception.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/clipboard.h"
#include "platform/graphics/gif_image.h"
#include "platform/graphics/icon.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/picture_kinds.h"
#include "platform/graphics/png_image.h"
#include "platform/graphics/recording_dc.h"

using namespace kuv;

namespace {

// The low byte comes first whatever the byte order of the machine: 0x0000FF gives FF 00 00 00.
std::string Le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string Le16(uint16_t v) { return {char(v), char(v >> 8)}; }

// A 2 x 2 24-bit DIB, rows bottom up: bottom row red, blue; top row green, white.
std::string Dib2x2(int32_t height) {
  // A row is 2 x 3 = 6 colour bytes padded to 8, hence the image size of 16. Each pixel is stored
  // blue, green, red, and the literals carry a length because they contain zero bytes.
  return Le32(40) + Le32(2) + Le32(uint32_t(height)) + Le16(1) + Le16(24) + Le32(0) + Le32(16) + std::string(16, '\0') +
         std::string("\x00\x00\xFF" "\xFF\x00\x00" "\x00\x00", 8) +  // red, blue, padding
         std::string("\x00\xFF\x00" "\xFF\xFF\xFF" "\x00\x00", 8);   // green, white, padding
}

// The pixels start after the 14-byte file header and the 40-byte DIB header, at 54; the whole file
// is 14 + 56 = 70 bytes.
std::string Bmp2x2() { return "BM" + Le32(14 + 56) + Le32(0) + Le32(54) + Dib2x2(2); }

// The stream is gone when this returns, so the picture must already hold all it needs. An
// exception from loading passes through to the test.
template <class T>
std::unique_ptr<T> Loaded(const std::string& bytes) {
  auto picture = std::make_unique<T>();
  TMemoryStream stream(bytes);
  picture->LoadFromStream(stream);
  return picture;
}

std::string Saved(TGraphic& picture) {
  TMemoryStream out;
  picture.SaveToStream(out);
  return out.ToString();
}

TColor PixelOf(TGraphic& picture, int x, int y) { return picture.Rasterize()->GetPixel(x, y); }

// A 4 x 2 bitmap of four colours, for the encoders.
std::unique_ptr<TBitmap> FourColours() {
  auto raster = NewPictureRaster(4, 2);
  // One colour per column, the same in both rows: x = 2 is blue at either height, which the tests
  // below rely on.
  const TColor colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 2; ++y) raster->SetPixel(x, y, colours[x]);
  auto bitmap = std::make_unique<TBitmap>();
  // Hands the raster over; it must not be used here afterwards.
  bitmap->SetPixels(std::move(raster));
  return bitmap;
}

}  // namespace

TEST(Pictures, HandWrittenBitmapReadsItsPixelsAndWritesItsBytesBack) {
  auto bitmap = Loaded<TBitmap>(Bmp2x2());
  EXPECT_EQ(bitmap->Width(), 2);
  EXPECT_EQ(bitmap->Height(), 2);
  // y counts from the top, so the first row in the file, red and blue, is found at y = 1.
  EXPECT_EQ(PixelOf(*bitmap, 0, 1), RGB(255, 0, 0));
  EXPECT_EQ(PixelOf(*bitmap, 1, 1), RGB(0, 0, 255));
  EXPECT_EQ(PixelOf(*bitmap, 0, 0), RGB(0, 255, 0));
  EXPECT_EQ(Saved(*bitmap), Bmp2x2());
  // Rows top down when the height is negative.
  auto topDown = Loaded<TBitmap>("BM" + Le32(70) + Le32(0) + Le32(54) + Dib2x2(-2));
  // The pixel bytes are the same as before, but their first row now lands at y = 0.
  EXPECT_EQ(PixelOf(*topDown, 0, 0), RGB(255, 0, 0));
}

TEST(Pictures, ThirtyTwoBitBitmapTakesItsAlphaOnce) {
  // One row: red at alpha 128, then green whose alpha byte is 0. A file
  // whose alpha bytes are all 0 has no alpha channel and is opaque.
  auto file = [](const std::string& pixels) {
    // The file is 14 + 40 + 8 = 62 bytes: two pixels of four bytes, with alpha after blue, green
    // and red.
    return "BM" + Le32(62) + Le32(0) + Le32(54) + Le32(40) + Le32(2) + Le32(1) + Le16(1) + Le16(32) + Le32(0) +
           Le32(8) + std::string(16, '\0') + pixels;
  };
  auto translucent = Loaded<TBitmap>(file(std::string("\x00\x00\xFF\x80\x00\xFF\x00\x00", 8)));
  TCairoDC page(2, 1);
  translucent->Draw(page, {0, 0, 2, 1});
  // At alpha 128 the white page keeps 255 - 128 = 127 in green and blue. Scaling the colour by its
  // alpha a second time would bring red down to about 191.
  EXPECT_EQ(page.GetPixel(0, 0), RGB(255, 127, 127));  // half red over white
  EXPECT_EQ(page.GetPixel(1, 0), clWhite);             // green at alpha 0 leaves the page
  // The same colours with the 80 changed to 00, so no alpha byte is set and both pixels must show
  // in full.
  auto opaque = Loaded<TBitmap>(file(std::string("\x00\x00\xFF\x00\x00\xFF\x00\x00", 8)));
  EXPECT_EQ(PixelOf(*opaque, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(PixelOf(*opaque, 1, 0), RGB(0, 255, 0));
}

TEST(Pictures, IconTakesItsMaskAsTransparency) {
  // The 2 x 2 DIB at double height, then a 1-bit mask clearing the bottom-left pixel.
  std::string dib = Dib2x2(4) + Le32(0x80) + Le32(0);
  // The image starts at 22, after 6 bytes of header and one 16-byte entry. The entry gives the
  // visible size, 2 x 2, while the DIB inside says height 4 to count the mask rows too.
  std::string ico = Le16(0) + Le16(1) + Le16(1) + std::string("\x02\x02\x00\x00", 4) + Le16(1) + Le16(24) +
                    Le32(uint32_t(dib.size())) + Le32(22) + dib;
  auto icon = Loaded<TIcon>(ico);
  auto raster = icon->Rasterize();
  // Mask rows also run bottom up, 4 bytes each. The 0x80 in the first byte is the leftmost bit of
  // the bottom row, so only (0, 1) turns transparent.
  EXPECT_EQ(raster->GetAlpha(0, 1), 0);
  EXPECT_EQ(raster->GetAlpha(1, 1), 255);
  EXPECT_EQ(raster->GetPixel(1, 1), RGB(0, 0, 255));
  EXPECT_EQ(Saved(*icon), ico);
}

TEST(Pictures, EncodedKindsReadBackTheirPixels) {
  auto source = FourColours();
  struct Case {
    std::unique_ptr<TRasterGraphic> Picture;
    std::unique_ptr<TRasterGraphic> Reader;
    // False for JPEG, whose lossy coding does not return exact colours.
    bool Exact;
  };
  Case cases[] = {{std::make_unique<TPngImage>(), std::make_unique<TPngImage>(), true},
                  {std::make_unique<TGifImage>(), std::make_unique<TGifImage>(), true},
                  {std::make_unique<TIcon>(), std::make_unique<TIcon>(), true},
                  {std::make_unique<TJpegImage>(), std::make_unique<TJpegImage>(), false}};
  for (Case& c : cases) {
    // Names the kind in any failure message, since all four share these checks.
    SCOPED_TRACE(c.Picture->ClassName());
    c.Picture->Assign(*source);
    std::string bytes = Saved(*c.Picture);
    EXPECT_EQ(SniffGraphicClass(bytes).empty(), false);
    c.Reader->LoadFromBytes(bytes);
    // An assertion that stops the test, so that the pixel read at (2, 1) below is known to lie
    // inside the picture.
    ASSERT_EQ(c.Reader->Width(), 4);
    ASSERT_EQ(c.Reader->Height(), 2);
    // This matters most for JPEG, where encoding the decoded pixels afresh could produce other
    // bytes.
    EXPECT_EQ(Saved(*c.Reader), bytes);  // written back unchanged
    TColor blue = PixelOf(*c.Reader, 2, 1);
    if (c.Exact) {
      EXPECT_EQ(blue, RGB(0, 0, 255));
    } else {
      // Neighbouring columns blend in so small a JPEG, so the check asks only that blue leads red
      // by more than 50.
      EXPECT_GT(GetBValue(blue), GetRValue(blue) + 50);
    }
  }
}

TEST(Pictures, MetafileRecordsReplayAndRoundTrip) {
  TMetafile metafile;
  metafile.SetSize(20, 20);
  {
    auto canvas = metafile.NewCanvas();
    canvas->State().Brush.Color = RGB(0, 0, 255);
    canvas->FillRect({0, 0, 5, 20});
    canvas->State().Pen.Color = RGB(255, 0, 0);
    // Runs along the bottom row, where the pixel at (15, 19) is checked after the replay.
    canvas->Line({0, 19}, {20, 19});
    canvas->TextOut(10, 0, "a");
  }
  std::string bytes = Saved(metafile);
  EXPECT_TRUE(IsEnhancedMetafile(bytes));
  EXPECT_EQ(SniffGraphicClass(bytes), "TMetafile");
  auto copy = Loaded<TMetafile>(bytes);
  EXPECT_EQ(copy->RecordCount(), metafile.RecordCount());
  EXPECT_EQ(copy->Width(), 20);
  // Saving the loaded copy must give the same bytes, so reading may not drop, reorder or rewrite a
  // record.
  EXPECT_EQ(Saved(*copy), bytes);
  auto raster = copy->Rasterize();
  EXPECT_EQ(raster->GetPixel(3, 5), RGB(0, 0, 255));
  EXPECT_EQ(raster->GetAlpha(5, 5), 0);  // the fill leaves out its right edge
  EXPECT_EQ(raster->GetPixel(15, 19), RGB(255, 0, 0));
  // No record draws here, and the pixel stays transparent: the replay does not start from a white
  // page.
  EXPECT_EQ(raster->GetAlpha(17, 16), 0);
  // A picture drawn into a metafile becomes one picture record.
  TMetafile fromBitmap;
  // The bitmap is a temporary destroyed at the end of this statement, so the replays below work
  // only if the record keeps the pixels itself.
  fromBitmap.Assign(*FourColours());
  EXPECT_EQ(fromBitmap.Width(), 4);
  EXPECT_EQ(fromBitmap.Rasterize()->GetPixel(2, 0), RGB(0, 0, 255));
  EXPECT_EQ(Loaded<TMetafile>(Saved(fromBitmap))->Rasterize()->GetPixel(2, 0), RGB(0, 0, 255));
  // A metafile assigned from another keeps its records, not a raster of them.
  TMetafile fromMetafile;
  fromMetafile.Assign(metafile);
  EXPECT_EQ(fromMetafile.RecordCount(), metafile.RecordCount());
  EXPECT_EQ(Saved(fromMetafile), bytes);
}

TEST(Pictures, SavedMetafileHasTheEnhancedHeaderAndEnd) {
  TMetafile metafile;
  metafile.SetSize(96, 48);
  metafile.NewCanvas()->Rectangle({1, 2, 3, 4});
  std::string bytes = Saved(metafile);
  // Type 43, then the size: 8 bytes for type and size plus 16 for the four edges make 24.
  std::string rectangle = Le32(43) + Le32(24) + Le32(1) + Le32(2) + Le32(3) + Le32(4);
  // The bounds include their last pixel, so 96 x 48 is written as 95 and 47. The frame is in
  // hundredths of a millimetre: at 96 pixels to the inch, 96 pixels are 25.40 mm, or 2540, and 48
  // are 1270.
  EXPECT_EQ(bytes.substr(0, 40), Le32(1) + Le32(108) + Le32(0) + Le32(0) + Le32(95) + Le32(47) + Le32(0) + Le32(0) +
                                     Le32(2540) + Le32(1270));
  EXPECT_EQ(bytes.substr(40, 8), " EMF" + Le32(0x10000));
  // Bytes 48 to 51 hold the size of the whole file, header included.
  EXPECT_EQ(bytes.substr(48, 4), Le32(uint32_t(bytes.size())));
  // The rectangle follows the pen, brush and font it is drawn with.
  EXPECT_EQ(bytes.substr(52, 4), Le32(uint32_t(metafile.RecordCount() + 2)));
  // Searched for, not expected at a fixed offset, because the records before it vary in length.
  EXPECT_NE(bytes.find(rectangle), std::string::npos);
  // The end record repeats its own size, 20, as its last field, so a reader can find its start
  // from the end of the file.
  EXPECT_EQ(bytes.substr(bytes.size() - 20), Le32(14) + Le32(20) + Le32(0) + Le32(16) + Le32(20));
}

TEST(Pictures, EnhancedMetafilesOfOtherProgramsAreRead) {
  // A header, the text mapping mode, a red brush
  // selected, a rectangle without a pen, and the end of file.
  auto record = [](uint32_t type, const std::string& fields) { return Le32(type) + Le32(8 + fields.size()) + fields; };
  // Colours keep red in the low byte, so 0x0000FF is red. In the select records 1 is the handle
  // given to the new brush, while the high bit in 0x80000008 marks a stock object, here the empty
  // pen.
  std::string body = record(17, Le32(1)) + record(39, Le32(1) + Le32(0) + Le32(0x0000FF) + Le32(0)) +
                     record(37, Le32(1)) + record(37, Le32(0x80000008)) + record(43, Le32(2) + Le32(2) + Le32(8) + Le32(6)) +
                     record(14, Le32(0) + Le32(16) + Le32(20));
  std::string header = Le32(1) + Le32(88) + Le32(0) + Le32(0) + Le32(9) + Le32(9) + Le32(0) + Le32(0) + Le32(265) +
                       Le32(265) + " EMF" + Le32(0x10000) + Le32(88 + body.size()) + Le32(6) + Le16(2) + Le16(0) +
                       Le32(0) + Le32(0) + Le32(0) + Le32(1024) + Le32(768) + Le32(320) + Le32(240);
  auto picture = Loaded<TMetafile>(header + body);
  // Bounds from 0 to 9 include both ends, which makes 10 pixels.
  EXPECT_EQ(picture->Width(), 10);
  // The body without its end record; the header is not counted either.
  EXPECT_EQ(picture->RecordCount(), 5u);
  auto raster = picture->Rasterize();
  EXPECT_EQ(raster->GetPixel(2, 2), RGB(255, 0, 0));
  EXPECT_EQ(raster->GetPixel(6, 4), RGB(255, 0, 0));
  // The rectangle's right edge is 8, yet column 7 stays clear: without a pen the fill stops one
  // pixel earlier than the outline would, at column 6.
  EXPECT_EQ(raster->GetAlpha(7, 4), 0);
  EXPECT_EQ(raster->GetAlpha(2, 1), 0);
}

TEST(Pictures, EnhancedMetafilesInLogicalUnitsDrawAtTheirScale) {
  // Ten pixels square; 1000 logical units on each axis are the whole
  // picture, the window starting at x = 500: a red rectangle fills the top
  // left quarter; then the viewport moves to (5, 5) and the same rectangle
  // in green fills the bottom right one.
  auto record = [](uint32_t type, const std::string& fields) { return Le32(type) + Le32(8 + fields.size()) + fields; };
  // Left, top, right and bottom in logical units; both rectangles use these same numbers, so only
  // the moved viewport sets them apart.
  std::string quarter = Le32(500) + Le32(0) + Le32(1000) + Le32(500);
  // A logical x becomes (x - 500) * 10 / 1000 plus the viewport origin: 500 to 1000 covers 0 to 5
  // at first, and 5 to 10 after the origin moves to (5, 5). Mapping mode 8 comes first because the
  // default mode ignores the extents.
  std::string body = record(17, Le32(8)) + record(9, Le32(1000) + Le32(1000)) + record(11, Le32(10) + Le32(10)) +
                     record(10, Le32(500) + Le32(0)) + record(37, Le32(0x80000008)) +
                     record(39, Le32(1) + Le32(0) + Le32(0x0000FF) + Le32(0)) + record(37, Le32(1)) +
                     record(43, quarter) + record(12, Le32(5) + Le32(5)) +
                     record(39, Le32(2) + Le32(0) + Le32(0x00FF00) + Le32(0)) + record(37, Le32(2)) +
                     record(43, quarter) + record(14, Le32(0) + Le32(16) + Le32(20));
  std::string header = Le32(1) + Le32(88) + Le32(0) + Le32(0) + Le32(9) + Le32(9) + Le32(0) + Le32(0) + Le32(265) +
                       Le32(265) + " EMF" + Le32(0x10000) + Le32(88 + body.size()) + Le32(14) + Le16(3) + Le16(0) +
                       Le32(0) + Le32(0) + Le32(0) + Le32(1024) + Le32(768) + Le32(320) + Le32(240);
  auto raster = Loaded<TMetafile>(header + body)->Rasterize();
  EXPECT_EQ(raster->GetPixel(0, 0), RGB(255, 0, 0));
  // The right edge, 1000, maps to 5, so the fill must still reach column 4, although this
  // rectangle has no pen either.
  EXPECT_EQ(raster->GetPixel(4, 4), RGB(255, 0, 0));
  // The top right quarter, like the bottom left one checked last, is touched by neither rectangle.
  EXPECT_EQ(raster->GetAlpha(6, 2), 0);
  EXPECT_EQ(raster->GetPixel(5, 5), RGB(0, 255, 0));
  EXPECT_EQ(raster->GetPixel(9, 9), RGB(0, 255, 0));
  EXPECT_EQ(raster->GetAlpha(2, 7), 0);
}

TEST(Pictures, MetafilesOfTheEarlierFormAreSavedInTheNewOne) {
  std::string fill = Le32(1) + Le32(1) + Le32(3) + Le32(3) + Le32(0x00FF00);
  // The length before the fill, 20, counts only the fields after it, unlike the enhanced records
  // above, whose size includes their own first 8 bytes.
  std::string kmf = "KMF1" + Le32(4) + Le32(4) + Le32(1) + Le16(1) + Le32(fill.size()) + fill;
  auto picture = Loaded<TMetafile>(kmf);
  EXPECT_EQ(picture->Rasterize()->GetPixel(2, 2), RGB(0, 255, 0));
  std::string saved = Saved(*picture);
  EXPECT_TRUE(IsEnhancedMetafile(saved));
  // Loads the converted file again, to show that the fill survived the change of form and not just
  // the header.
  EXPECT_EQ(Loaded<TMetafile>(saved)->Rasterize()->GetPixel(2, 2), RGB(0, 255, 0));
}

TEST(Pictures, ClassesByNameExtensionAndContent) {
  EXPECT_NE(CreateGraphic("tjpegimage"), nullptr);
  // The name given is the one SniffGraphicClass returns for JPEG; the picture reports its own
  // spelling.
  EXPECT_EQ(std::string(CreateGraphic("TJPEGImage")->ClassName()), "TJpegImage");
  EXPECT_TRUE(IsGraphicClassRegistered("TTiffImage"));
  // A registered name may still give nullptr, so being registered does not mean a picture can be
  // made.
  EXPECT_EQ(CreateGraphic("TTiffImage"), nullptr);
  EXPECT_FALSE(IsGraphicClassRegistered("TForm"));
  const std::pair<const char*, const char*> files[] = {
      {"a.BMP", "TBitmap"}, {"x/y.jpeg", "TJpegImage"}, {"p.Png", "TPngImage"}, {"g.gif", "TGifImage"},
      {"i.ico", "TIcon"},   {"m.emf", "TMetafile"},     {"t.tif", "TTiffImage"}};
  for (const auto& [file, cls] : files) EXPECT_EQ(GraphicClassOfFile(file), cls) << file;
  // The inner catch checks the message and throws again, so that EXPECT_THROW still sees the
  // exception and checks its type.
  EXPECT_THROW(
      try { GraphicClassOfFile("c:\\pics\\a.IMG"); } catch (const Exception& e) {
        // The extension is quoted as it was written, in capitals, although the lookup ignores
        // case.
        EXPECT_EQ(e.Message(), "Unknown picture file extension (.IMG)");
        throw;
      },
      Exception);
  // Heads with zero bytes are built with a length, or they would be cut at the first one. The last
  // pair has no known signature and expects an empty name.
  const std::pair<std::string, const char*> heads[] = {
      {"GIF89a..", "TGifImage"}, {"\x89PNG\r\n\x1A\n", "TPngImage"}, {"\xFF\xD8\xFF\xE0", "TJPEGImage"},
      {std::string("II*\0", 4), "TTiffImage"}, {"BM", "TBitmap"}, {std::string("\0\0\1\0", 4), "TIcon"},
      {"KMF1", "TMetafile"}, {"%PDF", ""}};
  for (const auto& [head, cls] : heads) EXPECT_EQ(SniffGraphicClass(head), cls);
}

TEST(Pictures, BadBytesRaiseClearErrorsBeforeAllocating) {
  struct Case {
    std::unique_ptr<TRasterGraphic> Picture;
    std::string Bytes;
    // Empty where any Exception will do and its text is not compared.
    std::string Message;
  };
  // Just the 54 bytes of headers, claiming 100000 x 100000 pixels of 3 bytes, about 30 GB. The
  // size has to be refused from the header, with no raster made.
  std::string huge = "BM" + Le32(70) + Le32(0) + Le32(54) + Le32(40) + Le32(100000) + Le32(100000) + Le16(1) +
                     Le16(24) + std::string(24, '\0');
  // The first case keeps 60 of 70 bytes, so only 6 of the 16 pixel bytes are left.
  Case cases[] = {
      {std::make_unique<TBitmap>(), Bmp2x2().substr(0, 60), "Bitmap image is truncated"},
      {std::make_unique<TBitmap>(), huge, "Invalid image size (100000 x 100000)"},
      {std::make_unique<TBitmap>(), "XX" + Bmp2x2().substr(2), "Bitmap image is not valid: no BM signature"},
      {std::make_unique<TPngImage>(), "\x89PNG\r\n\x1A\nxx", "PNG image is not valid: PNG image is truncated"},
      {std::make_unique<TJpegImage>(), "\xFF\xD8\xFF", ""},
      {std::make_unique<TGifImage>(), "GIF89a", ""},
      {std::make_unique<TIcon>(), Le16(0) + Le16(1) + Le16(0), "Icon image is not valid: no image"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.Picture->ClassName());
    try {
      c.Picture->LoadFromBytes(c.Bytes);
      // Reached only when loading raised nothing. An exception of another type is not caught below
      // and fails the test as well.
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      if (!c.Message.empty()) {
        EXPECT_EQ(e.Message(), c.Message);
      }
    }
  }
  // A GIF screen of 65535 x 65535 is refused before its raster is made.
  std::string gif = "GIF89a" + Le16(65535) + Le16(65535) + std::string("\x00\x00\x00", 3);
  TGifImage big;
  EXPECT_THROW(big.LoadFromBytes(gif), Exception);
  // 8192 x 4096 is 33,554,432 pixels, refused by the raster maker itself, whatever format asks for
  // it.
  EXPECT_THROW(NewPictureRaster(1 << 13, 1 << 12), Exception);
  // Only enhanced metafiles (and this system's earlier ones) are read.
  TMetafile foreign;
  // Starts with record type 1 as an enhanced header does, but has zeros at offset 40, where the "
  // EMF" signature belongs.
  TMemoryStream notEmf(std::string("\x01\x00\x00\x00", 4) + std::string(80, '\0'));
  EXPECT_THROW(foreign.LoadFromStream(notEmf), Exception);
}

TEST(Pictures, TransparentBitmapLeavesItsBottomLeftColourOut) {
  auto bitmap = Loaded<TBitmap>(Bmp2x2());
  bitmap->SetTransparent(true);
  TCairoDC target(2, 2);
  bitmap->Draw(target, {0, 0, 2, 2});
  // The page shows through where the bitmap has its key colour.
  EXPECT_EQ(target.GetPixel(0, 1), clWhite);  // red, the bottom-left colour
  EXPECT_EQ(target.GetPixel(1, 1), RGB(0, 0, 255));
  TRecordingDC recording;
  bitmap->Draw(recording, {0, 25, 100, 75});
  // The destination rectangle must reach the target unchanged, though the bitmap is 2 x 2. at(0)
  // throws if nothing was recorded, so an empty list fails the test cleanly.
  EXPECT_NE(recording.Calls().at(0).find("0,25,100,75"), std::string::npos) << recording.Calls().at(0);
}

TEST(Pictures, ClipboardHeldOpenByOneOwnerRefusesAnother) {
  // One shared instance that outlives this test, which is why the test ends by clearing and
  // closing it.
  TClipboard& clipboard = TClipboard::Instance();
  // Only the addresses matter: each tells the clipboard who is calling.
  int holder = 0, other = 0;
  ASSERT_TRUE(clipboard.Open(&holder));
  EXPECT_FALSE(clipboard.Open(&other));
  // A caller that does not hold the clipboard gets an exception, not false, which would read as an
  // answer about the content.
  EXPECT_THROW(clipboard.HasFormat(&other, TClipboardFormat::cfBitmap), Exception);
  clipboard.Clear(&holder);
  auto bitmap = Loaded<TBitmap>(Bmp2x2());
  clipboard.SetBitmap(&holder, *bitmap);
  // Adding a palette must not push out the bitmap set just before, as the next check shows.
  clipboard.SetPalette(&holder, {clBlack});
  EXPECT_TRUE(clipboard.HasFormat(&holder, TClipboardFormat::cfBitmap));
  EXPECT_FALSE(clipboard.HasFormat(&holder, TClipboardFormat::cfMetafile));
  EXPECT_EQ(Saved(*clipboard.GetBitmap(&holder)), Bmp2x2());
  clipboard.Close(&holder);
  // Succeeds only because the first holder has closed; the same call was refused above.
  ASSERT_TRUE(clipboard.Open(&other));
  clipboard.Clear(&other);
  clipboard.Close(&other);
}
