// Damaged image containers, stored and compressed, of every picture kind:
// each reads, and what it reads decodes, or raises kuv::Exception; never
// crashes, reads out of bounds or over-allocates.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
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
          // A container read whole still holds a picture to decode.
          auto read = ReadImageContainer(std::make_unique<TMemoryStream>(test::MutateBytes(valid.ToString(), random)));
          if (read && !read->Empty()) read->Rasterize();
        } catch (const Exception&) {
        }
      }
    }
  }
}

namespace {

// count zero bytes as one zlib stream, deflated a block at a time (the
// fuzz loops' ceiling holds the test itself too).
std::string DeflatedZeros(int64_t count) {
  z_stream z{};
  deflateInit(&z, 9);
  const std::string block(1 << 20, '\0');
  std::string out;
  char buffer[65536];
  for (int64_t left = count;;) {
    const auto n = static_cast<uInt>(std::min<int64_t>(left, static_cast<int64_t>(block.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
    z.avail_in = n;
    left -= n;
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
    if (left == 0) break;
  }
  deflateEnd(&z);
  return out;
}

}  // namespace

// A compressed payload past the limit is refused before it is inflated: these
// few kilobytes of zeros once became a temporary file and then one block of
// memory of the size they declare.
TEST(ImageContainerFuzz, ACompressedPayloadPastTheLimitIsRefusedBeforeInflating) {
  const int64_t size = kContainerPayloadLimit + 1;
  std::string name("TBitmap");
  name.resize(31, '\0');
  const std::string container =
      std::string("HLIMG\0\x01", 7) + name + '\x01' + test::Le32(uint32_t(size)) + DeflatedZeros(size);
  ASSERT_LT(container.size(), 100000u);
  try {
    ReadImageContainer(std::make_unique<TMemoryStream>(container));
    ADD_FAILURE() << "read";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Image container is not valid: payload size " + std::to_string(size));
  }
}
