#include "server/common/recordset/read_window.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <typeinfo>

#include <unistd.h>

#include "platform/core/exception.h"
#include "server/common/streams/buffered_stream.h"
#include "server/common/streams/buffered_temp_stream.h"
#include "server/common/streams/kuv_stream.h"
#include "server/common/streams/read_fully.h"
#include "server/common/streams/temp_stream.h"

namespace kuv {

namespace {
int64_t LeastBudget() { return TReadWindow::kMaxSpanBytes + TReadWindow::kBlockBytes; }

std::atomic<int64_t> budget{
    std::max(static_cast<int64_t>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE) / 16, LeastBudget())};

// A window read in order over this many blocks in a row is being scanned:
// it keeps only that run's blocks. A scan does not come back to what it
// passed, and a stream large enough to live in a file is not held in memory
// as well (a report's rows read once would double its memory). Readers by
// jumps (records after a sort, index lookups) almost never load this many
// neighbours in a row, and keep the whole stream as before.
constexpr size_t kScanBlocks = 16;

// True when the last kScanBlocks blocks loaded were those just before number.
bool ContinuesScan(const std::list<int64_t>& order, int64_t number) {
  if (order.size() < kScanBlocks) return false;
  auto latest = order.rbegin();
  for (size_t back = 1; back <= kScanBlocks; ++back, ++latest) {
    if (*latest != number - static_cast<int64_t>(back)) return false;
  }
  return true;
}

// The kinds of stream a recordset makes are told by their very class first:
// a search of the class tree costs a read of a small recordset more than
// the read itself.
TStream& Untyped(TStream& stream) {
  if (typeid(stream) == typeid(TkuvStream)) return static_cast<TkuvStream&>(stream).Inner();
  auto* typed = dynamic_cast<TkuvStream*>(&stream);
  return typed ? typed->Inner() : stream;
}

// A file's map grows with it in steps of at least this much address space.
constexpr int64_t kLeastMapReserve = 64 << 20;
}  // namespace

void TReadWindow::SetBudget(int64_t bytes) { budget = std::max(bytes, LeastBudget()); }

int64_t TReadWindow::Budget() { return budget; }

TReadWindow::TReadWindow() : budget_(budget) {}

TReadWindow::~TReadWindow() { FreeBlocks(); }

uint8_t* TReadWindow::NewBlock(bool inArena, int64_t bytes) {
  return inArena ? Store().Arena.Allocate() : new uint8_t[static_cast<size_t>(bytes)];
}

void TReadWindow::FreeBlock(const TBlock& block) {
  if (block.InArena) store_->Arena.Free(block.Data);
  else delete[] block.Data;
}

void TReadWindow::FreeBlocks() {
  for (const TBlock& block : blocks_) {
    if (block.Data && !block.InArena) delete[] block.Data;
  }
  blocks_.clear();
  if (store_) store_->Arena.Clear();
}

const uint8_t* TReadWindow::Fill(TStream& stream, int64_t position, int64_t n) {
  if (position < 0 || n < 0 || n > kMaxSpanBytes) throw Exception("Stream read error");
  // A stream keeps its kind: it is asked once, not at every block; a
  // buffered stream without its file is asked again once it has one.
  if (&stream != kind_of_ || (unsettled_ && file_.Front->HasInnerStream())) Settle(stream);
  if (kind_memory_) return FromMemory(stream, *kind_memory_, position, n);
  memory_source_ = nullptr;
  if (unsettled_) {
    if (const uint8_t* held = FromBuffer(position, n)) return held;
  }
  if (file_.File) {
    if (const uint8_t* mapped = FromMap(stream, position, n)) return mapped;
  }
  int64_t first = position / kBlockBytes;
  int64_t last = n == 0 ? first : (position + n - 1) / kBlockBytes;
  if (first == last) {
    const TBlock& block = Block(stream, first, position + n);
    last_ = block.Data;
    last_start_ = first * kBlockBytes;
    last_length_ = block.Size;
    return last_ + (position - last_start_);
  }
  // Rare (a span across a block boundary): put the pieces together.
  std::vector<uint8_t>& span = Store().Span;
  span.resize(static_cast<size_t>(n));
  for (int64_t number = first; number <= last; ++number) {
    int64_t blockStart = number * kBlockBytes;
    int64_t from = std::max(position, blockStart);
    int64_t to = std::min(position + n, blockStart + kBlockBytes);
    const TBlock& block = Block(stream, number, to);
    std::memcpy(span.data() + (from - position), block.Data + (from - blockStart), static_cast<size_t>(to - from));
  }
  Forget();  // the span is not a block
  return span.data();
}

void TReadWindow::Settle(TStream& stream) {
  if (&stream != kind_of_) DropMap();
  kind_of_ = &stream;
  TStream& untyped = Untyped(stream);
  const bool memory = typeid(untyped) == typeid(TMemoryStream);
  const bool temporary = typeid(untyped) == typeid(TkuvBufferedTempStream);
  kind_memory_ = memory ? static_cast<TMemoryStream*>(&untyped)
                        : temporary ? nullptr : dynamic_cast<TMemoryStream*>(&untyped);
  file_ = TFileSource();
  file_.Front = temporary ? static_cast<TkuvBufferedStream*>(&untyped)
                          : memory ? nullptr : dynamic_cast<TkuvBufferedStream*>(&untyped);
  unsettled_ = file_.Front && !file_.Front->HasInnerStream();
  TStream* file = file_.Front ? (unsettled_ ? nullptr : &file_.Front->InnerStream()) : &untyped;
  // Only a file no other process opens is mapped: nothing cuts it short under the map.
  auto* temp = memory ? nullptr : dynamic_cast<TTempStream*>(file);
  if (temp && temp->Private()) file_.File = temp;
}

const uint8_t* TReadWindow::FromBuffer(int64_t position, int64_t n) {
  TkuvBufferedStream& front = *file_.Front;
  const int64_t start = front.WindowStart();
  if (position < start || position + n > start + front.Valid() || position + n > front.GetSize()) return nullptr;
  Forget();  // the span is no block
  return front.WindowBytes() + (position - start);
}

void TReadWindow::Prefetch(int64_t from, int64_t to) const {
  constexpr int64_t kLineBytes = 64;
  if (to <= from || to - from > kPrefetchBytes) return;
  const uint8_t* start = HeldAt(from);
  const uint8_t* end = HeldAt(to - 1);
  // Both ends in one piece (not in two blocks apart), compared as addresses:
  // pointers into two blocks may not be subtracted.
  if (!start || !end ||
      reinterpret_cast<uintptr_t>(end) - reinterpret_cast<uintptr_t>(start) != static_cast<uintptr_t>(to - 1 - from)) {
    return;
  }
  for (int64_t at = 0; at < to - 1 - from; at += kLineBytes) __builtin_prefetch(start + at);
  __builtin_prefetch(end);
}

const uint8_t* TReadWindow::FromMap(TStream& stream, int64_t position, int64_t n) {
  const int64_t end = position + n;
  TkuvBufferedStream* front = file_.Front;
  // Bytes the buffered stream has not written yet are newer than the file's.
  bool dirty = front && front->Dirty() && front->Valid() > 0;
  if (dirty && front->WindowStart() < end && position < front->WindowStart() + front->Valid()) {
    front->Flush();
    dirty = false;
  }
  // A small stream is not worth asking the file about (a buffered stream knows its size without a system call).
  TStore& store = Store();
  if (end > store.MappedSize && (stream.GetSize() < kMapLeastBytes || !MapThrough(end))) return nullptr;
  // Later reads take the clean bytes around the span straight from the map.
  int64_t from = 0;
  int64_t to = store.MappedSize;
  if (dirty && front->WindowStart() < end) from = front->WindowStart() + front->Valid();
  else if (dirty) to = std::min(to, front->WindowStart());
  const int64_t window = position / kMapWindowBytes;
  from = std::max(from, window * kMapWindowBytes);
  to = std::min(to, std::max(end, (window + 1) * kMapWindowBytes));
  EnterMapWindow(window, from, to);
  last_ = store.Map.Data() + from;
  last_start_ = from;
  last_length_ = std::max<int64_t>(0, to - from);
  return store.Map.Data() + position;
}

bool TReadWindow::MapThrough(int64_t end) {
  const int fd = file_.File->Handle();
  const int64_t size = FileSize(fd);
  if (size < end || size < kMapLeastBytes) return false;
  TStore& store = Store();
  if (size > store.Map.Reserved()) {
    DropMap();
    if (!store.Map.Map(fd, std::max(2 * size, kLeastMapReserve))) {
      file_.File = nullptr;  // the blocks read this file from now on
      return false;
    }
    DropBlocks();  // the map serves what they held
  }
  store.MappedSize = size;
  return true;
}

void TReadWindow::EnterMapWindow(int64_t window, int64_t from, int64_t to) {
  TStore& store = *store_;
  std::vector<int64_t>& resident = store.Resident;
  if (!resident.empty() && resident.back() == window) return;
  auto known = std::find(resident.begin(), resident.end(), window);
  if (known != resident.end()) {
    std::rotate(known, known + 1, resident.end());
    return;
  }
  std::vector<TWindowState>& windows = store.Windows;
  if (window >= static_cast<int64_t>(windows.size())) windows.resize(static_cast<size_t>(window) + 1);
  // Pages are set up in one call where the reader will likely read most of
  // them (a window read first, or the next in order); a jump back to a window
  // let go faults in only the pages it reads.
  TWindowState& state = windows[static_cast<size_t>(window)];
  const bool next = !resident.empty() && resident.back() == window - 1;
  if (state == TWindowState::kUnread || next) store.Map.Populate(from, to);
  state = TWindowState::kResident;
  resident.push_back(window);
  if (resident.size() <= kResidentWindows) return;
  const int64_t oldest = resident.front();
  resident.erase(resident.begin());
  store.Map.Evict(oldest * kMapWindowBytes, (oldest + 1) * kMapWindowBytes);
  windows[static_cast<size_t>(oldest)] = TWindowState::kDropped;
}

void TReadWindow::DropMap() {
  if (!store_) return;
  if (store_->Map.Mapped()) Forget();
  store_->Map.Unmap();
  store_->MappedSize = 0;
  store_->Windows.clear();
  store_->Resident.clear();
}

const uint8_t* TReadWindow::FromMemory(const TStream& source, TMemoryStream& memory, int64_t position, int64_t n) {
  memory_source_ = nullptr;
  if (position + n > memory.GetSize()) throw Exception("Stream read error");
  memory_source_ = &source;
  memory_ = &memory;
  return memory.Memory() + position;
}

const TReadWindow::TBlock& TReadWindow::Block(TStream& stream, int64_t number, int64_t needEnd) {
  int64_t start = number * kBlockBytes;
  if (const TBlock* held = Held(number)) {
    if (start + held->Size >= needEnd) return *held;
    Drop(number);  // the stream grew past a short last block
  }
  int64_t size = stream.GetSize();
  int64_t want = std::min(kBlockBytes, size - start);
  if (start + want < needEnd) throw Exception("Stream read error");
  static const TBlock kNone;
  if (want <= 0) return kNone;  // nothing asked at the very end
  std::list<int64_t>& order = Store().Order;
  const size_t kept = ContinuesScan(order, number) ? kScanBlocks - 1 : order.size();
  while ((held_bytes_ + want > budget_ || order.size() > kept) && !order.empty()) {
    Release(order.front());
    order.pop_front();
  }
  TBlock block{nullptr, 0, size >= kArenaStreamBytes};
  block.Data = NewBlock(block.InArena, want);
  try {
    stream.SetPosition(start);
    block.Size = ReadFully(stream, block.Data, want);
    if (start + block.Size < needEnd) throw Exception("Stream read error");
  } catch (...) {
    FreeBlock(block);
    throw;
  }
  held_bytes_ += block.Size;
  order.push_back(number);
  if (number >= static_cast<int64_t>(blocks_.size())) blocks_.resize(static_cast<size_t>(number) + 1);
  return blocks_[static_cast<size_t>(number)] = block;
}

bool TReadWindow::Release(int64_t number) {
  TBlock* held = Held(number);
  if (!held) return false;
  held_bytes_ -= held->Size;
  FreeBlock(*held);
  *held = TBlock();
  Forget();
  return true;
}

void TReadWindow::Drop(int64_t number) {
  // Blocks dropped by changes are mostly the latest read.
  if (!Release(number)) return;
  std::list<int64_t>& order = store_->Order;
  order.erase(std::prev(std::find(order.rbegin(), order.rend(), number).base()));
}

void TReadWindow::Written(int64_t position, const void* bytes, int64_t n) {
  // The bytes may wait in the buffered stream, newer than the map's.
  if (!store_) return;
  if (store_->Map.Mapped()) Forget();
  if (n <= 0 || store_->Order.empty()) return;
  for (int64_t number = position / kBlockBytes; number <= (position + n - 1) / kBlockBytes; ++number) {
    TBlock* held = Held(number);
    if (!held) continue;
    int64_t blockStart = number * kBlockBytes;
    int64_t from = std::max(position, blockStart);
    int64_t to = std::min(position + n, blockStart + held->Size);
    if (from < to) {
      std::memcpy(held->Data + (from - blockStart), static_cast<const uint8_t*>(bytes) + (from - position),
                  static_cast<size_t>(to - from));
    }
  }
}

void TReadWindow::Changed(int64_t from, int64_t to) {
  if (!store_) return;
  if (store_->Map.Mapped()) Forget();
  const std::list<int64_t>& order = store_->Order;
  if (to <= from || order.empty()) return;
  int64_t first = from / kBlockBytes;
  int64_t last = (to - 1) / kBlockBytes;
  if (last - first < static_cast<int64_t>(order.size())) {
    for (int64_t number = first; number <= last; ++number) Drop(number);
    return;
  }
  std::vector<int64_t> held(order.begin(), order.end());
  for (int64_t number : held) {
    if (number >= first && number <= last) Drop(number);
  }
}

void TReadWindow::DropBlocks() {
  FreeBlocks();
  if (store_) store_->Order.clear();
  held_bytes_ = 0;
  Forget();
}

void TReadWindow::Invalidate() {
  memory_source_ = nullptr;
  kind_of_ = nullptr;
  // The file may have been cut short: no page of the map is touched again.
  DropMap();
  DropBlocks();
}

}  // namespace kuv
