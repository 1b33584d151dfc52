// Damaged copies of valid pictures of every kind: each loads or raises
// kuv::Exception, never crashes, reads out of bounds or over-allocates.
#include <gtest/gtest.h>

#include <random>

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

}  // namespace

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
    const std::string valid = SavedAs(kind, source);
    for (int i = 0; i < 400; ++i) {
      auto picture = CreateGraphic(kind);
      TMemoryStream damaged(test::MutateBytes(valid, random));
      try {
        picture->LoadFromStream(damaged);
        if (!picture->Empty()) picture->Rasterize();
      } catch (const Exception&) {
      }
    }
  }
}
