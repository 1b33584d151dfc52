#include "server/common/streams/buffer_manager.h"

#include "platform/core/exception.h"

namespace kuv {

TBufferManager::TBufferManager(int32_t bufferSize, int32_t maxFree, TCounterNames counters)
    : buffer_size_(bufferSize), max_free_(maxFree), counter_names_(std::move(counters)) {
  if (IntfPtr<ISharedMonitor> monitor = SharedMonitor()) CounterOf(monitor, true);
}

TBufferManager::~TBufferManager() {
  try {
    Clear();
  } catch (const std::exception&) {
    // A kept buffer marked in use cannot happen through Release; nothing to report to.
  }
}

void TBufferManager::FreeRecord(TBufferRec* record) {
  delete[] record->Memory;
  delete record;
}

// --- counters ---------------------------------------------------------------

int32_t TBufferManager::CounterOf(const IntfPtr<ISharedMonitor>& monitor, bool used) {
  std::lock_guard<std::mutex> hold(counters_lock_);
  if (registered_with_.get() != monitor.get()) {
    registered_with_ = monitor;
    used_counter_ = monitor->RegisterCounter(counter_names_.Used);
    total_counter_ = monitor->RegisterCounter(counter_names_.Total);
  }
  return used ? used_counter_ : total_counter_;
}

void TBufferManager::Report(bool used, TCounterChange change, int64_t value) {
  if (!SharedMonitorCounts()) return;
  IntfPtr<ISharedMonitor> monitor = SharedMonitor();
  if (!monitor) return;
  int32_t counter = CounterOf(monitor, used);
  switch (change) {
    case TCounterChange::Increment: monitor->IncCounter(counter); break;
    case TCounterChange::Decrement: monitor->DecCounter(counter); break;
    case TCounterChange::Set: monitor->SetCounter(counter, value); break;
  }
}

// --- buffers ----------------------------------------------------------------

TBufferRec TBufferManager::Acquire() {
  TBufferRec* record = nullptr;
  bool created = false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!free_.empty()) {
      record = free_.back();
      free_.pop_back();
    } else {
      record = new TBufferRec;
      record->Self = record;
      record->Size = buffer_size_;
      record->Memory = new uint8_t[static_cast<size_t>(buffer_size_)];
      created = true;
    }
    record->InUse = true;
    ++used_;
  }
  if (created) Report(false, TCounterChange::Increment);
  Report(true, TCounterChange::Increment);
  return *record;
}

void TBufferManager::Release(const TBufferRec& buffer) {
  TBufferRec* record = buffer.Self;
  bool freed = false, last = false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!record || !record->InUse) throw Exception("Invalid buffer in BufferManager.Release");
    record->InUse = false;
    --used_;
    if (static_cast<int32_t>(free_.size()) > max_free_ || record->Size != buffer_size_) {
      FreeRecord(record);
      freed = true;
    } else {
      free_.push_back(record);
    }
    last = free_when_idle_ && used_ == 0;  // decided with the count: only one release sees it
  }
  Report(true, TCounterChange::Decrement);
  if (freed) Report(false, TCounterChange::Decrement);
  if (last) delete this;
}

void TBufferManager::Clear() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    for (TBufferRec* record : free_)
      if (record->InUse) throw Exception("There are used items in BufferManager list");
    for (TBufferRec* record : free_) FreeRecord(record);
    free_.clear();
  }
  Report(false, TCounterChange::Set, 0);
}

void TBufferManager::SetBufferSize(int32_t bytes) {
  int dropped = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    buffer_size_ = bytes;
    std::erase_if(free_, [&](TBufferRec* record) {
      if (record->Size == bytes) return false;
      FreeRecord(record);
      ++dropped;
      return true;
    });
  }
  for (int i = 0; i < dropped; ++i) Report(false, TCounterChange::Decrement);
}

bool TBufferManager::DeleteWhenIdle() {
  std::lock_guard<std::mutex> hold(lock_);
  return free_when_idle_ && used_ == 0;
}

void TBufferManager::FreeWhenIdle() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    free_when_idle_ = true;
  }
  if (DeleteWhenIdle()) delete this;
}

int32_t TBufferManager::BufferSize() const { return buffer_size_; }

int32_t TBufferManager::FreeCount() const {
  std::lock_guard<std::mutex> hold(lock_);
  return static_cast<int32_t>(free_.size());
}

int32_t TBufferManager::UsedCount() const {
  std::lock_guard<std::mutex> hold(lock_);
  return used_;
}

// --- the streams' manager ---------------------------------------------------

namespace {
struct TStreamsBufferManager {
  TBufferManager* manager = new TBufferManager(TBufferManager::kDefaultBufferSize, TBufferManager::kDefaultMaxFree,
                                               {"KUVSTREAM.USEDBUFFERS", "KUVSTREAM.TOTALBUFFERS"});
  ~TStreamsBufferManager() { manager->FreeWhenIdle(); }
};
}  // namespace

TBufferManager& BufferManager() {
  static TStreamsBufferManager holder;
  return *holder.manager;
}

}  // namespace kuv
