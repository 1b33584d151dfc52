/*
 * Implements the lock on one atomic counter, two events and a table of read levels per thread.
 * Only a thread's first read level takes a unit from the sentinel, while a first write level needs
 * all 65535 at once. An attempt that fails gives back what it took before trying again, and a
 * reader that restores the full count sets the write signal.
 */
#include "server/system/mrew_sync.h"

#include <thread>

#include "platform/os/threads.h"

namespace kuv {

TThreadLocalCounter2::TEntry* TThreadLocalCounter2::Find(uint32_t threadId) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& entry : buckets_[Bucket(threadId)])
    if (entry->ThreadId == threadId) return entry.get();
  return nullptr;
}

TThreadLocalCounter2::TEntry* TThreadLocalCounter2::Open(uint32_t threadId) {
  if (TEntry* own = Find(threadId)) return own;
  std::lock_guard<std::mutex> lock(mutex_);
  auto& bucket = buckets_[Bucket(threadId)];
  for (auto& entry : bucket)
    if (entry->ThreadId == 0) {
      entry->ThreadId = threadId;
      entry->Count = 0;
      return entry.get();
    }
  bucket.push_back(std::make_unique<TEntry>(TEntry{threadId, 0}));
  return bucket.back().get();
}

void TThreadLocalCounter2::Delete(TEntry* entry) {
  if (!entry) return;
  std::lock_guard<std::mutex> lock(mutex_);
  entry->ThreadId = 0;
  entry->Count = 0;
}

TMultiReadExclusiveWriteSynchronizerFix::~TMultiReadExclusiveWriteSynchronizerFix() { BeginWrite(); }

void TMultiReadExclusiveWriteSynchronizerFix::BeginRead() {
  uint32_t self = GetCurrentThreadId();
  TThreadLocalCounter2::TEntry* levels = read_levels_.Open(self);
  if (++levels->Count > 1 || writer_.load() == self) return;
  for (;;) {
    read_signal_.Wait();
    if (sentinel_.fetch_sub(1) - 1 > 0) return;
    // The brief unit may have made a waiting writer fail: 0 goes to -1, the leaving writer makes
    // it 65534, and giving the unit back reaches 65535, so that writer must be woken.
    if (sentinel_.fetch_add(1) + 1 == kWriteRequest) write_signal_.Set();
    std::this_thread::yield();
  }
}

void TMultiReadExclusiveWriteSynchronizerFix::EndRead() {
  uint32_t self = GetCurrentThreadId();
  TThreadLocalCounter2::TEntry* levels = read_levels_.Open(self);
  if (--levels->Count > 0) return;
  read_levels_.Delete(levels);
  if (writer_.load() == self) return;
  int32_t now = sentinel_.fetch_add(1) + 1;
  // The second test catches a writer in mid-attempt: one reader leaves 65534, the writer's
  // subtraction makes it -1 and this return makes it 0.
  if (now == kWriteRequest || (now <= 0 && now % kWriteRequest == 0)) write_signal_.Set();
}

bool TMultiReadExclusiveWriteSynchronizerFix::BeginWrite() {
  uint32_t self = GetCurrentThreadId();
  if (writer_.load() == self) {
    ++write_recursion_;
    return true;
  }
  read_signal_.Reset();
  uint32_t noted = revision_.load();
  TThreadLocalCounter2::TEntry* levels = read_levels_.Find(self);
  bool reading = levels && levels->Count > 0;
  if (reading) sentinel_.fetch_add(1);  // hand this thread's read back while waiting
  for (;;) {
    if (sentinel_.fetch_sub(kWriteRequest) == kWriteRequest) break;
    // A previous 0 means the others left between the two steps, so the sentinel is full again and
    // the writer retries without waiting.
    if (sentinel_.fetch_add(kWriteRequest) != 0) write_signal_.Wait();
  }
  read_signal_.Reset();
  // Stands at -1 while this thread writes; EndWrite then brings it to 65534, the read level it
  // still holds.
  if (reading) sentinel_.fetch_sub(1);
  writer_.store(self);
  bool undisturbed = revision_.fetch_add(1) == noted;  // no other writer came in between
  ++write_recursion_;
  return undisturbed;
}

void TMultiReadExclusiveWriteSynchronizerFix::EndWrite() {
  uint32_t self = GetCurrentThreadId();
  if (writer_.load() != self) throw Exception("Assertion failure (mrewsync, line 696)");
  if (--write_recursion_ == 0) {
    // The owner is cleared first: once the sentinel is free another writer may store its id, which
    // this 0 would wipe out.
    writer_.store(0);
    sentinel_.fetch_add(kWriteRequest);
    write_signal_.Set();
    read_signal_.Set();
  }
  TThreadLocalCounter2::TEntry* levels = read_levels_.Find(self);
  if (levels && levels->Count == 0) read_levels_.Delete(levels);
}

}  // namespace kuv
