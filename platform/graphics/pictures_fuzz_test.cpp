// Damaged copies of valid pictures of every kind: each loads or raises
// kuv::Exception, never crashes, reads out of bounds or over-allocates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "platform/core/byte_mutations_for_tests.h"
#include "platform/core/exception.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/picture_kinds.h"

using namespace kuv;

namespace {

std::string SavedAs(const char* className, TGraphic& source) {
  auto picture = CreateGraphic(className);
  picture->Assign(source);
  TMemoryStream out;
  picture->SaveToStream(out);
  return out.ToString();
}

// A metafile with a record of each kind its canvas writes.
std::string DrawnMetafile() {
  TMetafile metafile;
  metafile.SetSize(40, 30);
  auto canvas = metafile.NewCanvas();
  canvas->State().Brush.Color = RGB(0, 128, 0);
  canvas->Rectangle({1, 1, 20, 10});
  canvas->State().Pen = {RGB(0, 0, 255), 3, TPenStyle::psDash, true, TPenCap::pcSquare, TPenJoin::pjMiter};
  canvas->Polygon({{0, 0}, {10, 5}, {0, 10}});
  canvas->PolyBezier({{0, 0}, {5, 5}, {10, 5}, {20, 0}});
  canvas->RoundRect({2, 2, 30, 20}, 6, 6);
  canvas->State().Font.Escapement = 900;
  TRect clip{0, 0, 20, 20};
  std::vector<int> advances = {5, 6, 7};
  canvas->ExtTextOut(3, 4, &clip, "abc", &advances);
  canvas->IntersectClipRect({0, 0, 30, 30});
  canvas->SelectClipPath(std::make_shared<TPath>(TPath().MoveTo(0, 0).LineTo(30, 0).LineTo(0, 30).Close()));
  canvas->Pie({0, 0, 30, 30}, {30, 15}, {15, 0});
  canvas->Ellipse({5, 5, 25, 25});
  TMemoryStream out;
  metafile.SaveToStream(out);
  return out.ToString();
}

std::string Le32Of(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string Le16Of(uint16_t v) { return {char(v), char(v >> 8)}; }

// Rows of a DIB, each padded to 4 bytes, of a running byte pattern.
std::string DibRows(int32_t width, int32_t height, int bits) {
  std::string rows(static_cast<size_t>((width * bits + 31) / 32 * 4 * height), '\0');
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<char>(i * 37 + 11);
  return rows;
}

// A DIB with the 40-byte header (or a larger one of headerSize), colours in
// the palette and, for compression 3, the three masks after the header.
std::string InfoDib(int32_t width, int32_t height, int bits, uint32_t colours, uint32_t compression = 0,
                    uint32_t headerSize = 40, const std::string& masks = {}) {
  std::string dib = Le32Of(headerSize) + Le32Of(uint32_t(width)) + Le32Of(uint32_t(height)) + Le16Of(1) +
                    Le16Of(uint16_t(bits)) + Le32Of(compression) + std::string(12, '\0') + Le32Of(colours) +
                    Le32Of(0) + masks;
  dib.resize(headerSize + (headerSize == 40 ? masks.size() : 0), '\0');
  for (uint32_t i = 0; i < colours; ++i) dib += Le32Of(i * 0x010203u);
  return dib + DibRows(width, abs(height), bits);
}

// The 12-byte header with a palette of 3-byte colours.
std::string CoreDib(int32_t width, int32_t height, int bits) {
  std::string dib = Le32Of(12) + Le16Of(uint16_t(width)) + Le16Of(uint16_t(height)) + Le16Of(1) + Le16Of(uint16_t(bits));
  for (int i = 0; i < (1 << bits); ++i) dib += std::string{char(i), char(i * 2), char(i * 3)};
  return dib + DibRows(width, height, bits);
}

std::string BmpFile(const std::string& dib, uint32_t paletteAndHeader) {
  return "BM" + Le32Of(uint32_t(14 + dib.size())) + Le32Of(0) + Le32Of(14 + paletteAndHeader) + dib;
}

// Bitmaps of each depth and header, and an icon of two images (a DIB with
// its mask and a PNG), written by hand from the formats' tables.
std::vector<std::pair<const char*, std::string>> HandWrittenPictures(TGraphic& source) {
  const std::string masks565 = Le32Of(0xF800) + Le32Of(0x07E0) + Le32Of(0x001F);
  const std::string masksArgb = Le32Of(0xFF0000) + Le32Of(0xFF00) + Le32Of(0xFF) + Le32Of(0xFF000000);
  const std::string iconDib = InfoDib(4, 8, 4, 16) + DibRows(4, 4, 1);  // colours at double height, then the mask
  const std::string png = SavedAs("TPngImage", source);
  const uint32_t firstAt = 6 + 2 * 16;
  // The larger entry is shown: the PNG, or the DIB when its entry says 256 x 256.
  auto icon = [&](char dibEntrySize) {
    return Le16Of(0) + Le16Of(1) + Le16Of(2) + std::string{dibEntrySize, dibEntrySize, 0x10, 0} + Le16Of(1) +
           Le16Of(4) + Le32Of(uint32_t(iconDib.size())) + Le32Of(firstAt) + std::string("\x09\x07\x00\x00", 4) +
           Le16Of(1) + Le16Of(32) + Le32Of(uint32_t(png.size())) + Le32Of(firstAt + uint32_t(iconDib.size())) + iconDib +
           png;
  };
  return {
      {"TBitmap", BmpFile(InfoDib(5, 3, 1, 2), 40 + 8)},
      {"TBitmap", BmpFile(InfoDib(5, 3, 4, 3), 40 + 12)},
      {"TBitmap", BmpFile(CoreDib(5, 3, 8), 12 + 768)},
      {"TBitmap", BmpFile(InfoDib(3, 2, 16, 0, 3, 40, masks565), 40 + 12)},
      {"TBitmap", BmpFile(InfoDib(3, -2, 32, 0, 3, 56, masksArgb), 56)},
      {"TIcon", icon(4)},
      {"TIcon", icon(0)},
  };
}

// count damaged copies of valid, each loaded as a picture of kind and drawn.
void LoadDamagedCopies(const char* kind, const std::string& valid, int count, std::mt19937& random) {
  for (int i = 0; i < count; ++i) {
    auto picture = CreateGraphic(kind);
    TMemoryStream damaged(test::MutateBytes(valid, random));
    try {
      picture->LoadFromStream(damaged);
      if (!picture->Empty()) picture->Rasterize();
    } catch (const Exception&) {
    }
  }
}

}  // namespace

TEST(PicturesFuzz, DamagedHandWrittenBitmapsAndIconsOfEveryLayoutLoadOrRaise) {
  TBitmap source;
  source.SetPixels(NewPictureRaster(9, 7));
  std::mt19937 random(1215);
  for (const auto& [kind, valid] : HandWrittenPictures(source)) {
    {
      auto picture = CreateGraphic(kind);
      TMemoryStream stream(valid);
      picture->LoadFromStream(stream);  // each seed is a valid picture
      picture->Rasterize();
    }
    LoadDamagedCopies(kind, valid, 500, random);
  }
}

TEST(PicturesFuzz, DamagedMetafileRecordsLoadOrRaise) {
  const std::string valid = DrawnMetafile();
  std::mt19937 random(12);
  for (int i = 0; i < 1500; ++i) {
    TMetafile picture;
    TMemoryStream damaged(test::MutateBytes(valid, random));
    try {
      picture.LoadFromStream(damaged);
      if (!picture.Empty()) picture.Rasterize();
    } catch (const Exception&) {
    }
  }
}

TEST(PicturesFuzz, DamagedPicturesLoadOrRaise) {
  auto raster = NewPictureRaster(9, 7);
  for (int x = 0; x < 9; ++x)
    for (int y = 0; y < 7; ++y) raster->SetPixel(x, y, RGB(x * 28, y * 36, 128));
  TBitmap source;
  source.SetPixels(std::move(raster));
  std::mt19937 random(33);
  for (const char* kind : {"TBitmap", "TIcon", "TGifImage", "TJpegImage", "TPngImage", "TMetafile"}) {
    LoadDamagedCopies(kind, SavedAs(kind, source), 400, random);
  }
}
