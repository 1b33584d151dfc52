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

}  // namespace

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
