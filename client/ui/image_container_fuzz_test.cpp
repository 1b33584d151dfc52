// Damaged image containers, stored and compressed, of every picture kind:
// each reads or raises kuv::Exception, never crashes, reads out of bounds
// or over-allocates.
#include <gtest/gtest.h>

#include <random>

#include "client/ui/image_container.h"
#include "client/ui/picture_fixtures_for_tests.h"
#include "platform/core/byte_mutations_for_tests.h"
#include "platform/core/exception.h"
#include "platform/graphics/picture_kinds.h"

using namespace kuv;

TEST(ImageContainerFuzz, DamagedContainersReadOrRaise) {
  TMemoryStream bmp(test::OneRowBmp(5, std::string("\x10\x20\x30\x40\x50\x60", 6)));
  std::unique_ptr<TGraphic> source = ReadImageContainer(std::make_unique<TMemoryStream>(bmp.ToString()));
  std::mt19937 random(61);
  for (const char* kind : {"TBitmap", "TIcon", "TGifImage", "TJpegImage", "TPngImage", "TMetafile"}) {
    auto picture = CreateGraphic(kind);
    picture->Assign(*source);
    for (bool compress : {false, true}) {
      TMemoryStream valid;
      WriteImageContainer(valid, *picture, compress);
      for (int i = 0; i < 300; ++i) {
        try {
          ReadImageContainer(std::make_unique<TMemoryStream>(test::MutateBytes(valid.ToString(), random)));
        } catch (const Exception&) {
        }
      }
    }
  }
}
