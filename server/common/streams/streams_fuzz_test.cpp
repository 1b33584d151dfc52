// Damaged byte forms of the typed stream's values and of both tag bags:
// truncated, bit-flipped and given forged lengths and counts, then read
// back from a stream that knows its size and from one that does not (a
// network reader's). Each must raise the stream errors or read other
// values: never crash, read out of bounds or take a large block of memory
// (the program is linked with the allocation ceiling of the fuzz loops).
#include <gtest/gtest.h>

#include <random>

#include "platform/core/byte_mutations_for_tests.h"
#include "server/common/streams/kuv_stream.h"
#include "server/common/streams/tag_bag.h"
#include "server/common/streams/variant_tag_bag.h"

namespace kuv {
namespace {

constexpr int kMutations = 1500;

// The bytes in order, with no size to tell: Seek answers 0 as a network
// reader's does.
class TUnsizedStream : public TStream {
 public:
  explicit TUnsizedStream(std::string bytes) : bytes_(std::move(bytes)) {}
  int64_t Read(void* buffer, int64_t count) override {
    size_t n = std::min(static_cast<size_t>(count), bytes_.size() - position_);
    bytes_.copy(static_cast<char*>(buffer), n, position_);
    position_ += n;
    return static_cast<int64_t>(n);
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t, SeekOrigin) override { return 0; }
  void SetSize(int64_t) override {}

 private:
  std::string bytes_;
  size_t position_ = 0;
};

std::string VariantsBytes() {
  TkuvStream out;
  for (const Variant& v : {Variant(), Variant::Null(), Variant(int32_t{-7}), Variant(2.5), Variant::FromCurrency(int64_t{12345}),
                           Variant::FromDate(40000.5), Variant(std::string(70000, 'v')), Variant(true)})
    out.WriteVariant(v);
  out.WriteString("text");
  out.WriteDataString(std::string("\0\1", 2));
  TMemoryStream inner(std::string(300, 's'));
  out.WriteStream(inner);
  return static_cast<TMemoryStream&>(out.Inner()).ToString();
}

void ReadVariants(TStream& stream) {
  TkuvStream in(stream);
  for (int i = 0; i < 8; ++i) in.ReadVariant();
  in.ReadString();
  in.ReadDataString();
  TMemoryStream inner;
  in.ReadStream(inner);
}

std::string TagBagBytes() {
  TkuvTagBag bag;
  bag.SetTag("KUVREQUEST/DEFAULTDS/1.0", "QUILLOMAR");
  bag.SetTag("USER", std::string(70000, 'u'));
  TMemoryStream out;
  bag.SaveToStream(out);
  return out.ToString();
}

std::string VariantTagBagBytes() {
  TkuvVariantTagBag bag;
  bag.SetValue("A", Variant(int32_t{5}));
  bag.SetValue("B", Variant(std::string(70000, 'b')));
  bag.SetValue("C", Variant(1.25));
  bag.SetValue("D", Variant(false));
  bag.SetValue("E", Variant::Null());
  TMemoryStream out;
  bag.SaveToStream(out);
  return out.ToString();
}

TEST(StreamsFuzz, DamagedValuesAndTagBagsRaiseOrReadOtherValues) {
  struct TReader {
    const char* What;
    std::string Valid;
    void (*Read)(TStream& stream);
  };
  const TReader readers[] = {
      {"typed stream values", VariantsBytes(), ReadVariants},
      {"tag bag", TagBagBytes(), [](TStream& s) { TkuvTagBag().LoadFromStream(s); }},
      {"variant tag bag", VariantTagBagBytes(), [](TStream& s) { TkuvVariantTagBag().LoadFromStream(s); }},
  };
  std::mt19937 random(20260213);
  for (const TReader& reader : readers) {
    int read = 0;
    int refused = 0;
    for (int n = 0; n < kMutations; ++n) {
      std::string damaged = n == 0 ? reader.Valid : test::MutateBytes(reader.Valid, random);
      TMemoryStream sized(damaged);
      TUnsizedStream unsized(damaged);
      for (TStream* stream : {static_cast<TStream*>(&sized), static_cast<TStream*>(&unsized)}) {
        try {
          reader.Read(*stream);
          ++read;
        } catch (const Exception&) {
          ++refused;
        }
      }
    }
    EXPECT_GT(read, 0) << reader.What;
    EXPECT_GT(refused, 0) << reader.What;
  }
}

}  // namespace
}  // namespace kuv
