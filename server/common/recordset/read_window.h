#pragma once
// TReadWindow: a cache of a stream's bytes in aligned blocks kept in memory
// between reads, so that records come from memory in any order of reading:
// read by jumps (after a sort or a filter), a block once read serves every
// later record in it, and the stream stays whole while it fits the budget
// (past it the oldest blocks go); scanned in order, only the last blocks stay.
// Writes that the owner makes through other paths patch the blocks (Written)
// or drop them (Changed, Invalidate). Bytes that already live in memory (a
// memory stream, bare or typed, or a buffered stream that has no file yet)
// are read where they lie, without a copy;
// so are those of a large private temporary file (bare, buffered, typed),
// through a map of the file (file_map.h): passes over it copy nothing and
// make a system call per megabyte at most. The map is read a window at a
// time: a window's pages are set up when it is first read, and a scan that
// moves on to the next window lets the pages behind go (the page cache keeps
// the file), so that rows read once do not stay resident whole; nor do
// those read by jumps: past a few windows, the one read least lately goes.
// Bytes the buffered stream holds
// unwritten go to the file before the map serves them.
// The blocks of a large stream live in huge-page slabs (block_arena.h).
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "platform/core/stream.h"
#include "server/common/recordset/block_arena.h"
#include "server/common/recordset/file_map.h"

namespace kuv {

class TkuvBufferedStream;

class TReadWindow {
 public:
  static constexpr int64_t kBlockBytes = 64 << 10;
  // Largest span At gives in one piece; larger values are read from the stream.
  static constexpr int64_t kMaxSpanBytes = 512 << 10;
  // A file smaller than this is read in blocks: a map would cost more
  // system calls than the reads it saves.
  static constexpr int64_t kMapLeastBytes = 1 << 20;
  // The map's window: what one read of the map serves without asking again.
  static constexpr int64_t kMapWindowBytes = 1 << 20;
  // Windows of the map kept resident: a scan keeps the one it left, for a
  // record across the boundary; a reader by jumps keeps as many.
  static constexpr size_t kResidentWindows = 2;

  // Bytes each window may keep (at least one span and a block), for windows
  // made later. By default a sixteenth of the machine's physical memory.
  static void SetBudget(int64_t bytes);
  static int64_t Budget();

  TReadWindow();
  ~TReadWindow();
  TReadWindow(const TReadWindow&) = delete;
  TReadWindow& operator=(const TReadWindow&) = delete;

  // The n bytes at position (n at most kMaxSpanBytes), valid until the next
  // call on the window. Raises "Stream read error" when the stream ends
  // before them.
  const uint8_t* At(TStream& stream, int64_t position, int64_t n) {
    if (position >= last_start_ && position + n <= last_start_ + last_length_) return last_ + (position - last_start_);
    if (&stream == memory_source_ && position >= 0 && n >= 0 && position + n <= memory_->Size()) {
      return memory_->Memory() + position;
    }
    return Fill(stream, position, n);
  }

  // Where the byte at position lies when a held block has it, else null;
  // never reads the stream. For loading records ahead of their reading,
  // which the caller does (a prefetch this member made, g++ 12 compiled away).
  const uint8_t* HeldAt(int64_t position) const {
    if (position < 0) return nullptr;
    if (position >= last_start_ && position < last_start_ + last_length_) return last_ + (position - last_start_);
    auto number = static_cast<size_t>(position / kBlockBytes);
    if (number >= blocks_.size()) return nullptr;
    const TBlock& block = blocks_[number];
    int64_t at = position % kBlockBytes;
    return at < block.Size ? block.Data + at : nullptr;
  }

  // Asks the cache for the bytes [from, to), a line at a time, when one held
  // piece of memory has them all and they span at most kPrefetchBytes; else
  // does nothing. Never reads the stream. For passes that read records in
  // ascending order: the hardware's own prefetch stops at every page.
  static constexpr int64_t kPrefetchBytes = 16 << 10;
  void Prefetch(int64_t from, int64_t to) const;

  // The bytes [position, position + n) were written with these values.
  void Written(int64_t position, const void* bytes, int64_t n);
  // The bytes [from, to) changed in a way the window cannot follow.
  void Changed(int64_t from, int64_t to);
  void Invalidate();

  // Bytes the window holds now in blocks (a map's pages are the page cache's).
  int64_t HeldBytes() const { return held_bytes_; }
  // True when the stream last read is read through a map.
  bool Mapped() const { return store_ && store_->Map.Mapped(); }

 private:
  // Block bytes are read over at once: they are not zeroed first (on a
  // fresh page that would be a second pass over the memory). A block of a
  // stream past kArenaStreamBytes lives in the arena.
  struct TBlock {
    uint8_t* Data = nullptr;
    int64_t Size = 0;
    bool InArena = false;
  };
  static constexpr int64_t kArenaStreamBytes = 2 * TBlockArena::kSlabBytes;

  // The file behind a stream whose bytes may be mapped, and the buffered
  // stream in front of it, if any.
  struct TFileSource {
    THandleStream* File = nullptr;
    TkuvBufferedStream* Front = nullptr;
  };

  const uint8_t* Fill(TStream& stream, int64_t position, int64_t n);
  // Learns how the stream's bytes are read.
  void Settle(TStream& stream);
  // The span where a buffered stream without its file holds it (all its
  // bytes are in its buffer then), or null.
  const uint8_t* FromBuffer(int64_t position, int64_t n);
  // The span from the map, or null when the blocks must read it.
  const uint8_t* FromMap(TStream& stream, int64_t position, int64_t n);
  // Maps the file through end at least; false when it is shorter or too
  // small to map, or the map failed (the blocks read the file from then on).
  bool MapThrough(int64_t end);
  // Keeps the window read now, through to, resident, and lets the one read
  // least lately go past kResidentWindows.
  void EnterMapWindow(int64_t window, int64_t from, int64_t to);
  void DropMap();
  // The block holding position, read when missing or shorter than needed.
  const TBlock& Block(TStream& stream, int64_t number, int64_t needEnd);
  TBlock* Held(int64_t number) {
    if (number >= static_cast<int64_t>(blocks_.size())) return nullptr;
    TBlock& block = blocks_[static_cast<size_t>(number)];
    return block.Data ? &block : nullptr;
  }
  uint8_t* NewBlock(bool inArena, int64_t bytes);
  void FreeBlock(const TBlock& block);
  void FreeBlocks();
  void DropBlocks();
  // Frees a block that is held; false when it is not.
  bool Release(int64_t number);
  void Drop(int64_t number);
  void Forget() { last_length_ = 0; }
  const uint8_t* FromMemory(const TStream& source, TMemoryStream& memory, int64_t position, int64_t n);

  // A map's window: never read, its pages resident, or let go since.
  enum class TWindowState : uint8_t { kUnread, kResident, kDropped };

  // What only a window that holds blocks or maps a file needs, made with
  // the first block or map: a recordset has two windows, and most of them
  // read memory streams and never hold a block.
  struct TStore {
    TBlockArena Arena{kBlockBytes};
    // Block numbers, oldest first. A list, not a deque: no allocation until
    // a block is held.
    std::list<int64_t> Order;
    std::vector<uint8_t> Span;  // a span across blocks, put together
    TFileMap Map;
    // Bytes of the file known to exist: the map is read below this only.
    int64_t MappedSize = 0;
    // What became of each of the map's windows, by number; the resident
    // ones, read least lately first.
    std::vector<TWindowState> Windows;
    std::vector<int64_t> Resident;
  };
  TStore& Store() {
    if (!store_) store_ = std::make_unique<TStore>();
    return *store_;
  }

  const int64_t budget_;
  // By block number; a block without Data is not held.
  std::vector<TBlock> blocks_;
  int64_t held_bytes_ = 0;
  const uint8_t* last_ = nullptr;
  int64_t last_start_ = 0;
  int64_t last_length_ = 0;
  // The stream last read whose bytes live in memory, and that memory.
  const TStream* memory_source_ = nullptr;
  TMemoryStream* memory_ = nullptr;
  // The stream last filled from, and its memory when its bytes live there.
  const TStream* kind_of_ = nullptr;
  TMemoryStream* kind_memory_ = nullptr;
  // Its file when it may be mapped; unsettled while a buffered stream has
  // no file yet (it gets one when its content outgrows its buffer).
  TFileSource file_;
  bool unsettled_ = false;
  std::unique_ptr<TStore> store_;
};

}  // namespace kuv
