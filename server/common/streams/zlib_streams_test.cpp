#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/core/exception.h"
#include "server/common/streams/zlib_chunk.h"
#include "server/common/streams/zlib_streams.h"

using namespace kuv;

namespace {

std::string Inflated(const std::string& packed, int64_t count) {
  TMemoryStream source(packed);
  TZDecompressionStream z(source);
  std::string out(static_cast<size_t>(count), '\0');
  out.resize(static_cast<size_t>(z.Read(out.data(), count)));
  return out;
}

}  // namespace

TEST(ZlibStreams, CompressorWritesOneZlibStreamThatTheDecompressorReads) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += std::to_string(i % 97) + ";";
  TMemoryStream packed;
  {
    TZCompressionStream z(packed, 1);
    z.WriteBuffer(text.data(), 1000);
    z.WriteBuffer(text.data() + 1000, static_cast<int64_t>(text.size() - 1000));
    EXPECT_EQ(z.Position(), static_cast<int64_t>(text.size()));
  }  // finished when released
  EXPECT_EQ(packed.ToString().substr(0, 2), "\x78\x01");  // zlib header of level 1
  EXPECT_EQ(ZlibDecompress(packed.ToString(), 0, 1 << 20), text);
  EXPECT_EQ(Inflated(packed.ToString(), static_cast<int64_t>(text.size()) + 10), text);
}

TEST(ZlibStreams, DecompressorStopsAtTheStreamsEndAndReportsDamage) {
  std::string packed = ZlibCompress("abcdef");
  TMemoryStream source(packed + "TAIL");
  {
    TZDecompressionStream z(source);
    char out[4];
    EXPECT_EQ(z.Read(out, 4), 4);
    char rest[16];
    EXPECT_EQ(z.Read(rest, 16), 2);
    EXPECT_EQ(z.Read(rest, 16), 0);
  }
  EXPECT_EQ(source.Position(), static_cast<int64_t>(packed.size()));  // the tail is left to the caller
  EXPECT_THROW(Inflated(packed.substr(0, 4), 6), Exception);
  EXPECT_THROW(Inflated("not zlib at all", 6), Exception);
}
