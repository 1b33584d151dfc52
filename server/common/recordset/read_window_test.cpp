#include "server/common/recordset/read_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/exception.h"
#include "server/common/recordset/block_arena.h"
#include "server/common/recordset/recordset_test_util.h"
#include "server/common/streams/buffered_stream.h"
#include "server/common/streams/buffered_temp_stream.h"
#include "server/common/streams/kuv_stream.h"
#include "server/common/streams/temp_stream.h"

namespace kuv {
namespace {

using test::TCountingStream;

// size bytes of a pattern that Expected tells.
std::string Pattern(int64_t size) {
  std::string bytes(static_cast<size_t>(size), '\0');
  for (int64_t i = 0; i < size; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(i * 7 % 251);
  return bytes;
}

uint8_t Expected(int64_t i) { return static_cast<uint8_t>(i * 7 % 251); }

void ExpectBytes(const uint8_t* p, int64_t position, int64_t n) {
  for (int64_t i = 0; i < n; ++i) ASSERT_EQ(p[i], Expected(position + i)) << "at " << position + i;
}

constexpr int64_t kBlock = TReadWindow::kBlockBytes;

TEST(ReadWindow, JumpsAcrossAStreamReadEachBlockOnce) {
  TCountingStream stream(Pattern(10 * kBlock + 123));
  TReadWindow window;
  // Records of 40 bytes read backwards and in a stride, as after a sort.
  for (int64_t r = stream.GetSize() / 40 - 1; r >= 0; r -= 3) ExpectBytes(window.At(stream, r * 40, 40), r * 40, 40);
  for (int64_t r = 0; r < stream.GetSize() / 40; ++r) ExpectBytes(window.At(stream, r * 40, 40), r * 40, 40);
  EXPECT_EQ(stream.Reads, 11);
  EXPECT_EQ(window.HeldBytes(), stream.GetSize());
}

// A stream read through in order (a report's rows) keeps only the last
// megabyte it passed; one read by jumps (after a sort), short runs of
// neighbours included, keeps every block it read.
TEST(ReadWindow, AScanKeepsItsLastBlocksWhileJumpsKeepTheStream) {
  constexpr int64_t kBlocks = 40;
  TCountingStream stream(Pattern(kBlocks * kBlock));
  TReadWindow window;
  for (int64_t b = 0; b < 10; ++b) ExpectBytes(window.At(stream, b * kBlock + 9, 30), b * kBlock + 9, 30);
  for (int64_t i = 0; i < kBlocks; ++i) {
    const int64_t b = i * 7 % kBlocks;
    ExpectBytes(window.At(stream, b * kBlock + 9, 30), b * kBlock + 9, 30);
  }
  EXPECT_EQ(window.HeldBytes(), stream.GetSize());
  EXPECT_EQ(stream.Reads, kBlocks);

  window.Invalidate();
  // Records of 40 bytes every 1,000: some lie across two blocks.
  for (int64_t position = 0; position + 40 <= stream.GetSize(); position += 1000) {
    ExpectBytes(window.At(stream, position, 40), position, 40);
  }
  EXPECT_LE(window.HeldBytes(), 1 << 20);
  const int64_t reads = stream.Reads;
  ExpectBytes(window.At(stream, stream.GetSize() - 8 * kBlock, 4), stream.GetSize() - 8 * kBlock, 4);
  EXPECT_EQ(stream.Reads, reads);  // recent: still held
  ExpectBytes(window.At(stream, 5, 4), 5, 4);
  EXPECT_EQ(stream.Reads, reads + 1);  // passed long ago: read again
}

TEST(ReadWindow, SpansAcrossBlocksAndUpToTheLargestSpan) {
  TCountingStream stream(Pattern(TReadWindow::kMaxSpanBytes + 2 * kBlock));
  TReadWindow window;
  for (auto [position, n] : {std::pair<int64_t, int64_t>{kBlock - 3, 8}, {kBlock / 2, TReadWindow::kMaxSpanBytes},
                             {stream.GetSize() - 1, 1}, {0, 0}}) {
    ExpectBytes(window.At(stream, position, n), position, n);
  }
}

// HeldAt answers only bytes of blocks held, and never reads the stream;
// nor does a prefetch, of held bytes or not.
TEST(ReadWindow, HeldAtAnswersHeldBytesOnly) {
  TCountingStream stream(Pattern(2 * kBlock + 10));
  TReadWindow window;
  EXPECT_EQ(window.HeldAt(5), nullptr);
  window.At(stream, 2 * kBlock, 4);  // the short last block
  EXPECT_EQ(stream.Reads, 1);
  for (int64_t position : {int64_t{-1}, int64_t{5}, kBlock + 1, 2 * kBlock + 10, 9 * kBlock}) {
    EXPECT_EQ(window.HeldAt(position), nullptr) << position;
  }
  for (int64_t position : {2 * kBlock, 2 * kBlock + 9}) {
    ASSERT_NE(window.HeldAt(position), nullptr) << position;
    EXPECT_EQ(*window.HeldAt(position), Expected(position));
  }
  EXPECT_EQ(stream.Reads, 1);
  for (auto [from, to] : {std::pair<int64_t, int64_t>{2 * kBlock, 2 * kBlock + 10}, {0, 100}, {kBlock, 2 * kBlock + 5},
                          {2 * kBlock + 9, 2 * kBlock}, {-5, 3}, {0, 9 * kBlock}}) {
    window.Prefetch(from, to);
  }
  EXPECT_EQ(stream.Reads, 1);
  EXPECT_EQ(window.HeldAt(kBlock + 1), nullptr);
}

TEST(ReadWindow, BytesPastTheStreamRaise) {
  TCountingStream stream(Pattern(100));
  TReadWindow window;
  EXPECT_THROW(window.At(stream, 96, 8), Exception);
  EXPECT_THROW(window.At(stream, 200, 1), Exception);
  EXPECT_THROW(window.At(stream, -1, 1), Exception);
  EXPECT_THROW(window.At(stream, 0, TReadWindow::kMaxSpanBytes + 1), Exception);
  ExpectBytes(window.At(stream, 92, 8), 92, 8);
}

TEST(ReadWindow, KeepsToItsBudgetDroppingTheOldestBlocks) {
  int64_t saved = TReadWindow::Budget();
  TReadWindow::SetBudget(TReadWindow::kMaxSpanBytes + kBlock);  // the least: 9 blocks
  TReadWindow window;
  TReadWindow::SetBudget(saved);
  TCountingStream stream(Pattern(20 * kBlock));
  for (int64_t b = 0; b < 20; ++b) ExpectBytes(window.At(stream, b * kBlock + 5, 10), b * kBlock + 5, 10);
  EXPECT_LE(window.HeldBytes(), 9 * kBlock);
  int64_t reads = stream.Reads;
  ExpectBytes(window.At(stream, 19 * kBlock, 4), 19 * kBlock, 4);  // recent: still held
  EXPECT_EQ(stream.Reads, reads);
  ExpectBytes(window.At(stream, 0, 4), 0, 4);  // oldest: read again
  EXPECT_EQ(stream.Reads, reads + 1);
}

// A stream past 4 MB keeps its blocks in the arena's slabs: read in a
// scattered order under the least budget, blocks dropped are given out again
// and every read still sees its own bytes.
TEST(ReadWindow, LargeStreamsReuseTheirArenaBlocks) {
  int64_t saved = TReadWindow::Budget();
  TReadWindow::SetBudget(TReadWindow::kMaxSpanBytes + kBlock);
  TReadWindow window;
  TReadWindow::SetBudget(saved);
  TCountingStream stream(Pattern(80 * kBlock + 17));
  for (int pass = 0; pass < 2; ++pass) {
    for (int64_t i = 0; i < 80; ++i) {
      int64_t position = i * 37 % 80 * kBlock + kBlock - 20;  // across two blocks, but the last
      int64_t n = std::min<int64_t>(40, stream.GetSize() - position);
      ExpectBytes(window.At(stream, position, n), position, n);
    }
  }
  EXPECT_LE(window.HeldBytes(), TReadWindow::kMaxSpanBytes + kBlock);
  window.Invalidate();
  ExpectBytes(window.At(stream, 5, 10), 5, 10);
}

TEST(ReadWindow, FollowsWritesChangesAndGrowth) {
  TCountingStream stream(Pattern(kBlock + 100));
  TReadWindow window;
  window.At(stream, 0, 4);
  window.At(stream, kBlock, 4);
  // Written patches what is held, across a block boundary.
  const uint8_t patch[4] = {1, 2, 3, 4};
  stream.SetPosition(kBlock - 2);
  stream.Write(patch, 4);
  window.Written(kBlock - 2, patch, 4);
  int64_t reads = stream.Reads;
  EXPECT_EQ(std::memcmp(window.At(stream, kBlock - 2, 4), patch, 4), 0);
  EXPECT_EQ(stream.Reads, reads);
  // Changed drops the blocks it touches.
  stream.SetPosition(10);
  stream.Write(patch, 2);
  window.Changed(10, 12);
  EXPECT_EQ(window.At(stream, 10, 1)[0], 1);
  // Bytes appended after a short last block are read when asked for.
  stream.SetPosition(stream.GetSize());
  stream.Write(patch, 4);
  EXPECT_EQ(std::memcmp(window.At(stream, kBlock + 100, 4), patch, 4), 0);
  window.Invalidate();
  EXPECT_EQ(window.HeldBytes(), 0);
}

TEST(BlockArena, GivesAlignedSlabsAndReusesFreedBlocks) {
  TBlockArena arena(kBlock);
  constexpr int64_t kPerSlab = TBlockArena::kSlabBytes / kBlock;
  std::vector<uint8_t*> blocks;
  for (int64_t i = 0; i <= kPerSlab; ++i) {
    blocks.push_back(arena.Allocate());
    std::memset(blocks.back(), static_cast<int>(i), static_cast<size_t>(kBlock));
  }
  EXPECT_EQ(arena.SlabCount(), 2);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[0]) % TBlockArena::kSlabBytes, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[kPerSlab]) % TBlockArena::kSlabBytes, 0u);
  for (int64_t i = 1; i < kPerSlab; ++i) EXPECT_EQ(blocks[i], blocks[i - 1] + kBlock);
  for (int64_t i = 0; i <= kPerSlab; ++i) EXPECT_EQ(blocks[i][kBlock - 1], static_cast<uint8_t>(i)) << i;
  arena.Free(blocks[3]);
  EXPECT_EQ(arena.Allocate(), blocks[3]);
  arena.Clear();
  EXPECT_EQ(arena.SlabCount(), 0);
}

TEST(ReadWindow, MemoryStreamsAreReadWhereTheyLie) {
  TMemoryStream memory(Pattern(100));
  TkuvStream typed(memory);
  TReadWindow window;
  for (TStream* stream : {static_cast<TStream*>(&memory), static_cast<TStream*>(&typed)}) {
    EXPECT_EQ(window.At(*stream, 10, 4), memory.Memory() + 10);
    EXPECT_THROW(window.At(*stream, 98, 4), Exception);
  }
  // Growth may move the memory: reads follow it, told or not.
  memory.SetPosition(100);
  for (int i = 0; i < 1000; ++i) memory.Write("abcd", 4);
  EXPECT_EQ(window.At(typed, 10, 4), memory.Memory() + 10);
  EXPECT_EQ(std::memcmp(window.At(typed, 4096, 4), "abcd", 4), 0);
  EXPECT_EQ(window.HeldBytes(), 0);
}

// ---- a large private temporary file, read through a map ----------------------

// The recordsets' own stack: a typed stream over a buffered temporary file,
// holding size bytes of the pattern, the last of them still in the buffer.
std::unique_ptr<TkuvStream> TemporaryStream(int64_t size) {
  auto stream = std::make_unique<TkuvStream>(std::make_unique<TkuvBufferedTempStream>(8192));
  const std::string bytes = Pattern(size);
  for (int64_t at = 0; at < size; at += 1000) {
    stream->WriteBuffer(bytes.data() + at, std::min<int64_t>(1000, size - at));
  }
  return stream;
}

constexpr int64_t kMapped = TReadWindow::kMapLeastBytes;

// Spans come from one map of the file, not from copies: any span, across
// 64 KB boundaries or up to the largest, is the map's byte at its position,
// and the bytes still in the buffered stream's buffer are read as well.
TEST(ReadWindow, ALargeTemporaryFileIsReadWhereThePageCacheHoldsIt) {
  const int64_t size = 3 * kMapped + 123;
  auto stream = TemporaryStream(size);
  TReadWindow window;
  const uint8_t* base = window.At(*stream, 0, 1);
  ASSERT_TRUE(window.Mapped());
  for (auto [position, n] : {std::pair<int64_t, int64_t>{kBlock - 3, 8}, {5 * kBlock + 17, TReadWindow::kMaxSpanBytes},
                             {size - 40, 40}, {size, 0}, {0, 4}}) {
    const uint8_t* p = window.At(*stream, position, n);
    EXPECT_EQ(p, base + position) << position;
    ExpectBytes(p, position, n);
    EXPECT_EQ(window.HeldAt(position), n > 0 ? p : window.HeldAt(position));
  }
  EXPECT_EQ(window.HeldBytes(), 0);
  EXPECT_THROW(window.At(*stream, size - 3, 4), Exception);
}

// Writes made through the stream while the map lives are read back, whether
// they still wait in the buffered stream's buffer or reached the file; a file
// that grows past the map is mapped again; one cut short is read up to its
// new end only (a page of the map past the end would raise SIGBUS).
TEST(ReadWindow, AMappedFileFollowsWritesGrowthAndTruncation) {
  int64_t size = kMapped + kBlock;
  auto stream = TemporaryStream(size);
  TReadWindow window;
  ExpectBytes(window.At(*stream, 100, 8), 100, 8);
  ASSERT_TRUE(window.Mapped());

  const uint8_t patch[4] = {1, 2, 3, 4};
  for (int64_t at : {int64_t{kBlock - 2}, size - 300}) {
    stream->SetPosition(at);
    stream->WriteBuffer(patch, 4);
    window.Written(at, patch, 4);
    EXPECT_EQ(std::memcmp(window.At(*stream, at, 4), patch, 4), 0) << at;
    stream->SetPosition(at);
    stream->WriteBuffer(Pattern(at + 4).data() + at, 4);
    window.Changed(at, at + 4);
    ExpectBytes(window.At(*stream, at - 10, 20), at - 10, 20);
  }

  // Grown to three times its size: past the address space the map reserved.
  const std::string more = Pattern(3 * size);
  stream->SetPosition(size);
  stream->WriteBuffer(more.data() + size, 2 * size);
  window.Changed(size, 3 * size);
  size *= 3;
  for (int64_t position : {size / 3 - 7, 2 * size / 3 - 7, size - 100}) ExpectBytes(window.At(*stream, position, 100), position, 100);

  stream->SetSize(kMapped / 2);
  window.Invalidate();
  ExpectBytes(window.At(*stream, kMapped / 2 - 10, 10), kMapped / 2 - 10, 10);
  EXPECT_THROW(window.At(*stream, kMapped / 2 - 2, 4), Exception);
  EXPECT_THROW(window.At(*stream, size - 100, 4), Exception);
}

// Bytes of [base, base + size) that the process holds (present in its page
// tables), as /proc/self/pagemap tells.
int64_t ResidentBytes(const uint8_t* base, int64_t size) {
  const int64_t page = sysconf(_SC_PAGESIZE);
  const auto first = reinterpret_cast<uintptr_t>(base) / static_cast<uintptr_t>(page);
  std::vector<uint64_t> entries(static_cast<size_t>((size + page - 1) / page));
  FILE* pagemap = std::fopen("/proc/self/pagemap", "rb");
  if (!pagemap) return -1;
  const bool read = std::fseek(pagemap, static_cast<long>(first * sizeof(uint64_t)), SEEK_SET) == 0 &&
                    std::fread(entries.data(), sizeof(uint64_t), entries.size(), pagemap) == entries.size();
  std::fclose(pagemap);
  if (!read) return -1;
  return page * std::count_if(entries.begin(), entries.end(), [](uint64_t e) { return (e >> 63) != 0; });
}

constexpr int64_t kWindow = TReadWindow::kMapWindowBytes;
constexpr int64_t kMostResident = TReadWindow::kResidentWindows * kWindow + TReadWindow::kMaxSpanBytes;

// A window over a mapped file of twelve map windows, and what of the map
// stays resident.
class MappedReadWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = window_.At(*stream_, 0, 1);
    ASSERT_TRUE(window_.Mapped());
  }
  // Reads n bytes at position and checks them.
  void Read(int64_t position, int64_t n) { ExpectBytes(window_.At(*stream_, position, n), position, n); }
  int64_t Resident() const { return ResidentBytes(base_, kSize); }

  static constexpr int64_t kSize = 12 * kWindow;
  std::unique_ptr<TkuvStream> stream_ = TemporaryStream(kSize);
  TReadWindow window_;
  const uint8_t* base_ = nullptr;
};

// A file read through in order (a report's rows) keeps only the map's pages
// about the place read, not the whole file resident (the page cache keeps
// it); read again, its pages come back.
TEST_F(MappedReadWindow, AScanKeepsOnlyItsLastWindowsResident) {
  for (int pass = 0; pass < 2; ++pass) {
    for (int64_t at = 0; at + 300 <= kSize; at += 300) Read(at, 300);
    EXPECT_GE(Resident(), kWindow / 2) << pass;
    EXPECT_LE(Resident(), kMostResident) << pass;
  }
}

// Nor does a file read by jumps (a sorted view's records, a layout going back
// over its rows): the windows read least lately go, and read again they
// give the file's bytes.
TEST_F(MappedReadWindow, ReadsByJumpsKeepOnlyTheWindowsReadLatelyResident) {
  for (int pass = 0; pass < 2; ++pass) {
    for (int64_t i = 0; i < 12; ++i) {
      // A few records of a window, then of another, back and forth.
      for (int64_t w : {i * 5 % 12, (i * 5 + 7) % 12}) {
        for (int64_t at = w * kWindow + 10; at < (w + 1) * kWindow; at += kWindow / 3) Read(at, 300);
      }
      ASSERT_LE(Resident(), kMostResident) << pass << " " << i;
    }
  }
}

// Blocks read what a map cannot serve well or safely: a small file, and a
// file opened by name (another process may open and cut it).
TEST(ReadWindow, SmallAndNamedFilesAreReadInBlocks) {
  auto small = TemporaryStream(kMapped - 1);
  const std::string name = TTempStream(TTempStream::kModeReadWrite, false).FileName();
  auto file = std::make_unique<TTempStream>(name, TTempStream::kModeReadWrite, true);
  const std::string bytes = Pattern(2 * kMapped);
  file->WriteBuffer(bytes.data(), 2 * kMapped);
  TkuvStream named(std::make_unique<TkuvBufferedStream>(std::move(file), 8192));
  for (TStream* stream : {static_cast<TStream*>(small.get()), static_cast<TStream*>(&named)}) {
    TReadWindow window;
    ExpectBytes(window.At(*stream, kMapped / 2, 40), kMapped / 2, 40);
    EXPECT_FALSE(window.Mapped());
    EXPECT_EQ(window.HeldBytes(), kBlock);
  }
}

// A recordset's stream whose bytes all fit its buffer has no file: they are
// read where the buffer holds them, written since or not, with no block
// copied; a span past its end raises as with any stream.
TEST(ReadWindow, AStreamWithoutAFileYetIsReadInItsBuffer) {
  auto stream = TemporaryStream(100);
  auto& buffered = static_cast<TkuvBufferedStream&>(stream->Inner());
  TReadWindow window;
  EXPECT_EQ(window.At(*stream, 10, 80), buffered.WindowBytes() + 10);
  ExpectBytes(window.At(*stream, 10, 80), 10, 80);
  stream->SetPosition(100);
  stream->WriteBuffer("abcd", 4);
  EXPECT_EQ(std::memcmp(window.At(*stream, 100, 4), "abcd", 4), 0);
  EXPECT_THROW(window.At(*stream, 100, 5), Exception);
  EXPECT_EQ(window.HeldBytes(), 0);
  EXPECT_FALSE(buffered.HasInnerStream());
  window.Invalidate();
  ExpectBytes(window.At(*stream, 0, 100), 0, 100);
}

// A stream read while its bytes fit the buffered stream's buffer has no file
// yet; once it outgrows a map's least size, its file is mapped.
TEST(ReadWindow, AStreamWithoutAFileYetIsMappedOnceItsFileIsLarge) {
  auto stream = TemporaryStream(100);
  TReadWindow window;
  ExpectBytes(window.At(*stream, 10, 80), 10, 80);
  const std::string more = Pattern(2 * kMapped);
  stream->SetPosition(100);
  stream->WriteBuffer(more.data() + 100, 2 * kMapped - 100);
  window.Changed(100, 2 * kMapped);
  ExpectBytes(window.At(*stream, 10, 80), 10, 80);
  ExpectBytes(window.At(*stream, kMapped + 5, 80), kMapped + 5, 80);
  EXPECT_TRUE(window.Mapped());
  EXPECT_EQ(window.HeldBytes(), 0);
}

}  // namespace
}  // namespace kuv
