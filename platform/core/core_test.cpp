#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/class_check.h"
#include "platform/core/exception.h"
#include "platform/core/flat_index.h"
#include "platform/core/flat_integer_set.h"
#include "platform/core/stream_rest.h"
#include "platform/core/guid.h"
#include "platform/core/interface.h"
#include "platform/core/large_block_allocator.h"
#include "platform/core/stream.h"
#include "platform/core/string_stream.h"

using namespace kuv;

namespace {
struct TShape {
  virtual ~TShape() = default;
};
struct TBox : TShape {};
struct TLabel : TBox {};
}  // namespace

// The answer remembered for one class is asked again for the next.
TEST(ClassCheck, AnswersForEachClassItMeets) {
  TClassCheck<TBox> check;
  TShape shape;
  TBox box;
  TLabel label;
  TShape* objects[] = {&shape, &box, &shape, &label, &label, &shape};
  for (TShape* object : objects) {
    SCOPED_TRACE(typeid(*object).name());
    EXPECT_EQ(check.Cast(*object), dynamic_cast<TBox*>(object));
  }
}

TEST(Guid, ParsesAndPrintsTheBracedForm) {
  TGUID g = StringToGUID("{65632231-5309-11d2-A6AD-00C0DF46C8B3}");
  EXPECT_EQ(g.D1, 0x65632231u);
  EXPECT_EQ(g.D2, 0x5309);
  EXPECT_EQ(g.D4[0], 0xA6);
  EXPECT_EQ(g.D4[7], 0xB3);
  EXPECT_EQ(GUIDToString(g), "{65632231-5309-11D2-A6AD-00C0DF46C8B3}");
  for (const char* bad : {"", "65632231-5309-11D2-A6AD-00C0DF46C8B3", "{65632231-5309-11D2-A6AD-00C0DF46C8BZ}",
                          "{65632231-5309-11D2-A6AD00C0DF46C8B31}"})
    EXPECT_FALSE(TryStringToGUID(bad)) << bad;
  EXPECT_THROW(StringToGUID("x"), Exception);
  TGUID n = CreateGUID();
  EXPECT_EQ(StringToGUID(GUIDToString(n)), n);
  EXPECT_NE(n, CreateGUID());
}

struct IFoo : IInterface {
  static constexpr TGUID IID{0x11111111, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}};
  virtual int Value() = 0;
};
struct IBar : IInterface {
  static constexpr TGUID IID{0x22222222, 2, 2, {2, 2, 2, 2, 2, 2, 2, 2}};
};
struct IOther : IInterface {
  static constexpr TGUID IID{0x33333333, 3, 3, {3, 3, 3, 3, 3, 3, 3, 3}};
};

class Foo : public TInterfacedObject, public IFoo, public IBar {
 public:
  explicit Foo(bool* freed) : freed_(freed) {}
  ~Foo() override { *freed_ = true; }
  KUV_INTERFACED(Foo, IFoo, IBar)
  int Value() override { return 7; }

 private:
  bool* freed_;
};

TEST(Interface, CountsReferencesAndAnswersQueries) {
  bool freed = false;
  {
    IntfPtr<IFoo> foo(new Foo(&freed));
    EXPECT_EQ(foo->Value(), 7);
    IntfPtr<IBar> bar = Supports<IBar>(foo.get());
    EXPECT_TRUE(bar);
    EXPECT_FALSE(Supports<IOther>(foo.get()));
    IntfPtr<IFoo> back = Supports<IFoo>(bar.get());
    EXPECT_EQ(back.get(), foo.get());
    foo.reset();
    EXPECT_FALSE(freed);
  }
  EXPECT_TRUE(freed);
}

// The streams over bytes in memory: a memory stream's own block, a string.
template <class T>
class BytesStream : public ::testing::Test {};
using BytesStreamKinds = ::testing::Types<TMemoryStream, TStringStream>;
TYPED_TEST_SUITE(BytesStream, BytesStreamKinds);

// All the stream's bytes; its position stays.
std::string Contents(TStream& stream) {
  const int64_t at = stream.Position();
  stream.SetPosition(0);
  std::string bytes = ReadRestOfStream(stream);
  stream.SetPosition(at);
  return bytes;
}

TYPED_TEST(BytesStream, ReadsWritesAndSeeks) {
  TypeParam m;
  m.WriteBuffer("hello", 5);
  EXPECT_EQ(m.GetSize(), 5);
  m.SetPosition(1);
  char buf[8] = {};
  EXPECT_EQ(m.Read(buf, 8), 4);
  EXPECT_STREQ(buf, "ello");
  m.SetPosition(3);
  EXPECT_THROW(m.ReadBuffer(buf, 3), Exception);
  m.SetPosition(2);
  EXPECT_EQ(ReadRestOfStream(m), "llo");  // from the position, not the start
  EXPECT_EQ(ReadRestOfStream(m), "");
  EXPECT_EQ(m.Seek(-9, SeekOrigin::End), 0);
  EXPECT_EQ(m.Seek(2, SeekOrigin::Current), 2);
  m.SetSize(1);
  EXPECT_EQ(m.Position(), 1);  // not past the end cut
  m.SetSize(2);
  EXPECT_EQ(Contents(m), std::string("h\0", 2));
}

// A write that runs past the end overwrites what it covers and appends the
// rest; one that starts past the end leaves zeros in the gap.
TYPED_TEST(BytesStream, WritesOverAndPastItsEnd) {
  TypeParam m;
  m.WriteBuffer("abcd", 4);
  m.SetPosition(2);
  m.WriteBuffer("XYZ", 3);
  EXPECT_EQ(Contents(m), "abXYZ");
  m.SetPosition(7);
  m.WriteBuffer("q", 1);
  EXPECT_EQ(Contents(m), std::string("abXYZ\0\0q", 8));
  EXPECT_EQ(m.Position(), 8);
}

// A string stream is given its bytes and gives them back whole: read from
// the start, written on, taken; the stream is then empty.
TEST(Stream, StringStreamTakesAndGivesItsStringWhole) {
  TStringStream stream(std::string("abc"));
  char first = 0;
  stream.ReadBuffer(&first, 1);
  EXPECT_EQ(first, 'a');
  stream.Seek(0, SeekOrigin::End);
  stream.WriteBuffer("de", 2);
  EXPECT_EQ(stream.TakeString(), "abcde");
  EXPECT_EQ(stream.GetSize(), 0);
  EXPECT_EQ(stream.Position(), 0);
  stream.WriteBuffer("x", 1);
  EXPECT_EQ(stream.TakeString(), "x");
}

// A stream driven past the size where its bytes move from the heap into a
// mapping of their own, and through several remaps of it, holds what a
// plain string given the same steps holds: bytes written before a growth
// stay, writes over the end overwrite and append, room made by SetSize or
// by a write past the end reads as zeros even where bytes were cut off
// before, and Memory() shows the whole run in one piece.
TEST(Stream, MemoryStreamGrowsThroughItsMappingAsAStringWould) {
  constexpr int64_t kMapped = static_cast<int64_t>(TGrowingBytes::kMappedBytes);
  struct TStep {
    const char* Name;
    int64_t Position;  // -1: at the end
    int64_t Count;     // bytes written; 0 for SetSize
    int64_t Size;      // SetSize when Count is 0
  } steps[] = {
      {"small writes", -1, 1000, 0},
      {"up to just below the mapping", -1, kMapped - 1003, 0},
      {"across into the mapping", -1, 4099, 0},
      {"over the end and past it", kMapped - 50, 300, 0},
      {"several remaps", -1, 5 * kMapped + 17, 0},
      {"cut back below the mapping size", 0, 0, 700},
      {"grown again: zeros, not the old bytes", 0, 0, 3 * kMapped},
      {"a write past the end leaves a gap of zeros", 4 * kMapped + 5, 10, 0},
      {"inside, across the old cut", 690, 20, 0},
  };
  TMemoryStream stream;
  std::string model;
  uint8_t next = 1;
  for (const TStep& step : steps) {
    if (step.Count == 0) {
      stream.SetSize(step.Size);
      model.resize(static_cast<size_t>(step.Size), '\0');
    } else {
      std::string bytes(static_cast<size_t>(step.Count), '\0');
      for (char& c : bytes) c = static_cast<char>(next = static_cast<uint8_t>(next * 5 + 3));
      int64_t at = step.Position < 0 ? static_cast<int64_t>(model.size()) : step.Position;
      stream.SetPosition(at);
      stream.WriteBuffer(bytes.data(), step.Count);
      if (model.size() < static_cast<size_t>(at)) model.resize(static_cast<size_t>(at), '\0');
      model.replace(static_cast<size_t>(at), bytes.size(), bytes);
      EXPECT_EQ(stream.Position(), at + step.Count) << step.Name;
    }
    ASSERT_EQ(stream.GetSize(), static_cast<int64_t>(model.size())) << step.Name;
    ASSERT_EQ(std::memcmp(stream.Memory(), model.data(), model.size()), 0) << step.Name;
  }
  // A read across the place where the mapping began.
  std::string read(100, '\0');
  stream.SetPosition(kMapped - 50);
  stream.ReadBuffer(read.data(), 100);
  EXPECT_EQ(read, model.substr(static_cast<size_t>(kMapped - 50), 100));
  stream.Clear();
  stream.WriteBuffer("x", 1);
  EXPECT_EQ(stream.ToString(), "x");
}

// Room reserved ahead keeps the bytes and the size, and writes up to it
// leave the run where it is (no growth moves it); a reservation below the
// size changes nothing.
TEST(Stream, MemoryStreamReservedRoomTakesItsWritesInPlace) {
  constexpr int64_t kRoom = 3 * static_cast<int64_t>(TGrowingBytes::kMappedBytes);
  TMemoryStream stream;
  stream.WriteBuffer("abc", 3);
  stream.Reserve(kRoom);
  EXPECT_EQ(stream.GetSize(), 3);
  EXPECT_EQ(stream.ToString(), "abc");
  const uint8_t* run = stream.Memory();
  std::string bytes(static_cast<size_t>(kRoom - 3), 'x');
  stream.SetPosition(3);
  stream.WriteBuffer(bytes.data(), kRoom - 3);
  EXPECT_EQ(stream.Memory(), run);
  stream.Reserve(10);
  stream.Reserve(-1);
  ASSERT_EQ(stream.GetSize(), kRoom);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.Memory()), 4), "abcx");
  EXPECT_EQ(stream.Memory()[kRoom - 1], 'x');
}

TEST(Stream, FileStreamRaisesWithTheName) {
  try {
    TFileStream f("/nonexistent/dir/x", FileMode::OpenRead);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("/nonexistent/dir/x"), std::string::npos);
  }
}

namespace kuv {
namespace {

// Large blocks start zeroed on a 2 MB boundary and keep their contents as a
// vector grows through the small and the large sizes.
TEST(LargeBlockAllocator, LargeVectorsGrowKeepingTheirValues) {
  TLargeVector<uint64_t> values;
  for (uint64_t i = 0; i < (kLargeBlockBytes / sizeof(uint64_t)) * 3; ++i) values.push_back(i * 7);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(values.data()) % (2 << 20), 0u);
  for (size_t i = 0; i < values.size(); i += 4093) ASSERT_EQ(values[i], i * 7);
  void* block = AllocateLargeBlock(kLargeBlockBytes + 1);
  const auto* bytes = static_cast<const uint8_t*>(block);
  EXPECT_EQ(*std::max_element(bytes, bytes + kLargeBlockBytes + 1), 0);
  FreeLargeBlock(block, kLargeBlockBytes + 1);
}

// Blocks given back are handed out again, cut to a smaller request: each
// comes back zero-filled when asked so, and whole at the size it was asked for.
TEST(LargeBlockAllocator, GivenBackBlocksComeBackZeroedAndWhole) {
  for (size_t megabytes : {6, 2, 6, 3}) {
    size_t bytes = megabytes << 20;
    auto* block = static_cast<uint8_t*>(AllocateLargeBlock(bytes));
    ASSERT_EQ(*std::max_element(block, block + bytes), 0) << megabytes;
    std::memset(block, 0xAB, bytes);
    FreeLargeBlock(block, bytes);
  }
  auto* unzeroed = static_cast<uint8_t*>(AllocateLargeBlock(5 << 20, false));
  std::memset(unzeroed, 1, 5 << 20);
  FreeLargeBlock(unzeroed, 5 << 20);
}

// Blocks given back that are smaller than a new request lend it their pages:
// the new block reads as zeros when asked so, keeps what is written across
// the places where the lent pages end, keeps it when grown (a block put
// together this way cannot move whole and is copied), and goes back and
// comes out again.
TEST(LargeBlockAllocator, SmallerGivenBackBlocksLendTheirPagesToALargerOne) {
  for (size_t megabytes : {4, 6}) {
    auto* block = static_cast<uint8_t*>(AllocateLargeBlock(megabytes << 20));
    std::memset(block, 0xAB, megabytes << 20);
    FreeLargeBlock(block, megabytes << 20);
  }
  for (size_t megabytes : {16, 40}) {
    size_t bytes = (megabytes << 20) - 3;
    auto* block = static_cast<uint8_t*>(AllocateLargeBlock(bytes));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (2 << 20), 0u) << megabytes;
    ASSERT_EQ(*std::max_element(block, block + bytes), 0) << megabytes;
    for (size_t i = 0; i < bytes; ++i) block[i] = static_cast<uint8_t>(i % 251);
    size_t grownBytes = bytes + (5 << 20);
    block = static_cast<uint8_t*>(GrowLargeBlock(block, bytes, grownBytes));
    for (size_t i = 0; i < bytes; i += 4093) ASSERT_EQ(block[i], i % 251) << megabytes;
    EXPECT_EQ(block[bytes - 1], (bytes - 1) % 251) << megabytes;
    std::memset(block + bytes, 1, grownBytes - bytes);
    FreeLargeBlock(block, grownBytes);
  }
}

// The advice flags line of the mapping that holds p ("hg": huge pages
// asked for, "nh": refused), empty when no mapping holds it.
std::string VmFlagsAt(const void* p) {
  std::ifstream maps("/proc/self/smaps");
  const auto at = reinterpret_cast<uintptr_t>(p);
  bool holds = false;
  for (std::string line; std::getline(maps, line);) {
    unsigned long from = 0, to = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) holds = at >= from && at < to;
    else if (holds && line.rfind("VmFlags:", 0) == 0) return line + " ";
  }
  return "";
}

// A memory stream past the mapped size grows in a block of ordinary pages,
// resident only as far as it is written (a huge page is resident whole), and
// keeps them when grown, until it is large enough for huge pages to pay; the
// arrays of bulk operations ask for huge pages, also when they reuse the
// blocks streams gave back, and the other way round.
TEST(LargeBlockAllocator, StreamsTakeOrdinaryPagesAndBulkArraysHugeOnes) {
  const std::string chunk(512 << 10, 'x');
  auto stream = std::make_unique<TMemoryStream>();
  for (int i = 0; i < 3; ++i) stream->Write(chunk.data(), static_cast<int64_t>(chunk.size()));
  EXPECT_NE(VmFlagsAt(stream->Memory()).find(" nh "), std::string::npos) << VmFlagsAt(stream->Memory());
  for (int i = 0; i < 6; ++i) stream->Write(chunk.data(), static_cast<int64_t>(chunk.size()));
  const std::string grown = VmFlagsAt(stream->Memory() + stream->GetSize() - 1);
  EXPECT_NE(grown.find(" nh "), std::string::npos) << grown;
  EXPECT_EQ(grown.find(" hg "), std::string::npos) << grown;
  while (stream->GetSize() < (40 << 20)) stream->Write(chunk.data(), static_cast<int64_t>(chunk.size()));
  const std::string large = VmFlagsAt(stream->Memory() + stream->GetSize() - 1);
  EXPECT_NE(large.find(" hg "), std::string::npos) << large;
  stream.reset();

  constexpr size_t kBytes = 3 << 20;
  void* array = AllocateLargeBlock(kBytes);
  EXPECT_NE(VmFlagsAt(array).find(" hg "), std::string::npos) << VmFlagsAt(array);
  FreeLargeBlock(array, kBytes);
  void* streamBlock = AllocateLargeBlock(kBytes, false, TBlockPages::Ordinary);
  EXPECT_NE(VmFlagsAt(streamBlock).find(" nh "), std::string::npos) << VmFlagsAt(streamBlock);
  FreeLargeBlock(streamBlock, kBytes);
}

// A kept block cut for a smaller request keeps its rest for the next one,
// which comes out zero-filled when asked so.
TEST(LargeBlockAllocator, TheRestOfAKeptBlockCutForASmallerRequestComesOutAgain) {
  constexpr size_t kBytes = size_t{200} << 20;
  constexpr size_t kRest = size_t{64} << 20;
  auto* block = static_cast<uint8_t*>(AllocateLargeBlock(kBytes, false));
  std::memset(block, 0xAB, kBytes);
  FreeLargeBlock(block, kBytes);
  auto* front = static_cast<uint8_t*>(AllocateLargeBlock(kBytes - kRest, false));
  auto* rest = static_cast<uint8_t*>(AllocateLargeBlock(kRest));
  EXPECT_EQ(front, block);
  EXPECT_EQ(rest, block + (kBytes - kRest));
  EXPECT_EQ(*std::max_element(rest, rest + kRest), 0);
  FreeLargeBlock(rest, kRest);
  FreeLargeBlock(front, kBytes - kRest);
}

// A block written only in its middle keeps for reuse only the huge pages
// that hold what was written: the rest is unmapped when it is given back,
// and a block written nowhere goes back whole to the system.
TEST(LargeBlockAllocator, OnlyTheWrittenPartOfABlockIsKept) {
  constexpr size_t kMegabyte = size_t{1} << 20;
  constexpr size_t kBytes = 30 * kMegabyte;
  auto* block = static_cast<uint8_t*>(AllocateZeroedBytes(kBytes));
  constexpr size_t kFrom = 8 * kMegabyte + 100, kTo = 19 * kMegabyte - 100;
  std::memset(block + kFrom, 0xAB, kTo - kFrom);
  FreeZeroedBytes(block, kBytes, kFrom, kTo);
  EXPECT_EQ(VmFlagsAt(block), "");
  EXPECT_EQ(VmFlagsAt(block + 20 * kMegabyte), "");
  auto* kept = static_cast<uint8_t*>(AllocateZeroedBytes(12 * kMegabyte));
  EXPECT_EQ(kept, block + 8 * kMegabyte);
  EXPECT_EQ(*std::max_element(kept, kept + 12 * kMegabyte), 0);
  FreeZeroedBytes(kept, 12 * kMegabyte, 0, 0);
  EXPECT_EQ(VmFlagsAt(kept), "");
}

// Blocks kept for reuse are unmapped when released: the next request of
// their size maps fresh zeroed pages.
TEST(LargeBlockAllocator, ReleasedKeptBlocksLeaveTheProcess) {
  constexpr size_t kBytes = size_t{6} << 20;
  auto* block = static_cast<uint8_t*>(AllocateLargeBlock(kBytes, false));
  std::memset(block, 0xAB, kBytes);
  FreeLargeBlock(block, kBytes);
  ASSERT_NE(VmFlagsAt(block), "");
  ReleaseRetainedBlocks();
  EXPECT_EQ(VmFlagsAt(block), "");
  EXPECT_EQ(VmFlagsAt(block + kBytes - 1), "");
  auto* fresh = static_cast<uint8_t*>(AllocateLargeBlock(kBytes, false));
  EXPECT_EQ(*std::max_element(fresh, fresh + kBytes), 0);
  FreeLargeBlock(fresh, kBytes);
}

}  // namespace
}  // namespace kuv

TEST(FlatIndex, FindsEveryKeyAfterGrowingAndCollidingAndNoneAfterClear) {
  // A weak hash (key / 4) makes runs of collisions; growth must place every held key again.
  std::vector<int> keys;
  TFlatIndex index(2);
  const auto hashOf = [&](size_t position) { return size_t(keys[position] / 4); };
  for (int key = 0; key < 1000; ++key) {
    index.MakeRoom(keys.size(), hashOf);
    uint32_t& at = index.Slot(size_t(key / 4), [&](uint32_t position) { return keys[position] == key; });
    ASSERT_EQ(at, TFlatIndex::kNone) << key;
    at = uint32_t(keys.size());
    keys.push_back(key);
  }
  for (int key = 0; key < 1000; ++key)
    EXPECT_EQ(index.Slot(size_t(key / 4), [&](uint32_t position) { return keys[position] == key; }), uint32_t(key));
  EXPECT_FALSE(index.Contains(size_t(1000 / 4), [&](uint32_t position) { return keys[position] == 1000; }));
  index.Clear();
  EXPECT_FALSE(index.Contains(0, [&](uint32_t position) { return keys[position] == 0; }));
}

TEST(FlatIntegerSet, HoldsEveryValueOnceThroughGrowthWithTheExtremesAmongThem) {
  TFlatIntegerSet set(2);
  // Multiples of a large power of two share their low bits; the extremes include the free mark.
  std::vector<int64_t> values{0, -1, 1, INT64_MIN, INT64_MAX, INT64_MIN + 1};
  for (int64_t i = 1; i <= 500; ++i) values.push_back(i << 40);
  for (int64_t value : values) EXPECT_TRUE(set.Insert(value)) << value;
  for (int64_t value : values) {
    EXPECT_TRUE(set.Contains(value)) << value;
    EXPECT_FALSE(set.Insert(value)) << value;
  }
  for (int64_t absent : {int64_t(2), int64_t(-2), int64_t(501) << 40, INT64_MAX - 1}) EXPECT_FALSE(set.Contains(absent)) << absent;
  TFlatIntegerSet empty;
  EXPECT_FALSE(empty.Contains(INT64_MIN));
  EXPECT_FALSE(empty.Contains(0));
}
