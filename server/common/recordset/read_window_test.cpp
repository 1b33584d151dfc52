#include "server/common/recordset/read_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/exception.h"
#include "server/common/recordset/block_arena.h"
#include "server/common/recordset/recordset_test_util.h"
#include "server/common/streams/kuv_stream.h"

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

// HeldAt answers only bytes of blocks held, and never reads the stream.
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

}  // namespace
}  // namespace kuv
