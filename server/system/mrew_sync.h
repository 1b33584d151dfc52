#pragma once
// TMultiReadExclusiveWriteSynchronizerFix: the process-wide reader-writer
// lock. Any number of threads read, or one writes; both kinds are reentrant
// for their thread, and a thread that holds read levels may take the write
// lock (it gets it once every other reader has left, and keeps its read
// levels after EndWrite).
//
// The sentinel starts at 65535: each reader takes 1, a writer takes all of
// it. Readers wait for the read signal (reset while a writer waits or
// writes); a writer that finds readers or another writer waits for the write
// signal, which the last reader or the leaving writer sets.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/exception.h"
#include "server/system/sync_event.h"

namespace kuv {

// Read levels per thread (TThreadLocalCounter2): 16 buckets chosen from the
// thread id; an entry a thread frees is recycled for the next thread.
class TThreadLocalCounter2 {
 public:
  struct TEntry {
    uint32_t ThreadId = 0;  // 0: free
    int32_t Count = 0;
  };
  // The thread's entry, made (or recycled) when it has none.
  TEntry* Open(uint32_t threadId);
  // The thread's entry; nil when it has none.
  TEntry* Find(uint32_t threadId);
  void Delete(TEntry* entry);

 private:
  static size_t Bucket(uint32_t threadId) { return (threadId ^ (threadId >> 8)) & 15; }
  std::mutex mutex_;  // guards the lists; an entry is used only by its thread
  std::vector<std::unique_ptr<TEntry>> buckets_[16];
};

class TMultiReadExclusiveWriteSynchronizerFix {
 public:
  TMultiReadExclusiveWriteSynchronizerFix() = default;
  ~TMultiReadExclusiveWriteSynchronizerFix();  // takes the write lock first
  TMultiReadExclusiveWriteSynchronizerFix(const TMultiReadExclusiveWriteSynchronizerFix&) = delete;
  TMultiReadExclusiveWriteSynchronizerFix& operator=(const TMultiReadExclusiveWriteSynchronizerFix&) = delete;

  void BeginRead();
  void EndRead();
  // True when no other writer took the lock since this thread began waiting.
  bool BeginWrite();
  // Raises "Assertion failure (mrewsync, line 696)", changing nothing, when
  // the calling thread does not hold the write lock.
  void EndWrite();

  // For tests: the lock's state.
  int32_t Sentinel() const { return sentinel_.load(); }
  uint32_t WriterId() const { return writer_.load(); }

 private:
  static constexpr int32_t kWriteRequest = 0xFFFF;
  std::atomic<int32_t> sentinel_{kWriteRequest};
  TSyncEvent read_signal_{true, true};
  TSyncEvent write_signal_{false, false};
  std::atomic<uint32_t> writer_{0};
  int32_t write_recursion_ = 0;  // touched only by the writer
  std::atomic<uint32_t> revision_{0};
  TThreadLocalCounter2 read_levels_;
};

}  // namespace kuv
