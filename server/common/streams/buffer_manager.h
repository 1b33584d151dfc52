#pragma once
// TBufferManager: a pool of fixed-size work buffers shared by all threads.
// Buffers given back are kept for reuse up to a limit; two counters of the
// process's shared monitor follow the buffers out and the buffers that
// exist. The streams share one manager (BufferManager()); the package layer
// makes its own with larger buffers.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/interface.h"
#include "server/common/runtime/shared_monitor.h"

namespace kuv {

// What a caller receives (a copy) and gives back to Release.
struct TBufferRec {
  bool InUse = false;
  TBufferRec* Self = nullptr;
  int32_t Size = 0;
  uint8_t* Memory = nullptr;
};

class TBufferManager {
 public:
  static constexpr int32_t kDefaultBufferSize = 8192;
  static constexpr int32_t kDefaultMaxFree = 1024;

  // Names of the counters of buffers out and of buffers that exist.
  struct TCounterNames {
    std::string Used;
    std::string Total;
  };

  // Registers the counters with the shared monitor.
  TBufferManager(int32_t bufferSize, int32_t maxFree, TCounterNames counters);
  // Clears.
  ~TBufferManager();
  TBufferManager(const TBufferManager&) = delete;
  TBufferManager& operator=(const TBufferManager&) = delete;

  // The last kept buffer, or a new one of BufferSize bytes.
  TBufferRec Acquire();
  // Keeps the buffer unless more than MaxFree are kept already (or its size
  // is no longer BufferSize); frees the manager when FreeWhenIdle was asked
  // and this was the last buffer out. A record that is not out raises
  // "Invalid buffer in BufferManager.Release".
  void Release(const TBufferRec& buffer);
  // Frees the kept buffers; raises "There are used items in BufferManager list"
  // when one of them is marked in use.
  void Clear();
  // The size of buffers handed out from now on; kept buffers of another size are freed.
  void SetBufferSize(int32_t bytes);
  // The manager frees itself once no buffer is out (at once when none is).
  // Only for a manager created with new.
  void FreeWhenIdle();

  int32_t BufferSize() const;
  int32_t MaxFree() const { return max_free_; }
  int32_t FreeCount() const;
  int32_t UsedCount() const;

 private:
  enum class TCounterChange { Increment, Decrement, Set };
  // The counter's number with this monitor, registering both counters when it is new.
  int32_t CounterOf(const IntfPtr<ISharedMonitor>& monitor, bool used);
  void Report(bool used, TCounterChange change, int64_t value = 0);
  static void FreeRecord(TBufferRec* record);
  bool DeleteWhenIdle();

  mutable std::mutex lock_;
  std::vector<TBufferRec*> free_;
  std::atomic<int32_t> buffer_size_;  // written under lock_, read without it
  const int32_t max_free_;
  int32_t used_ = 0;
  bool free_when_idle_ = false;

  // The counters as registered with the monitor that was installed then;
  // registered again when the process's monitor changes.
  std::mutex counters_lock_;
  const TCounterNames counter_names_;
  IntfPtr<ISharedMonitor> registered_with_;
  int32_t used_counter_ = -1;
  int32_t total_counter_ = -1;
};

// The streams' manager: 8192-byte buffers, 1024 kept, counters
// "KUVSTREAM.USEDBUFFERS" and "KUVSTREAM.TOTALBUFFERS". Created on first use;
// at exit it frees itself once its last buffer is back.
TBufferManager& BufferManager();

}  // namespace kuv
