#pragma once
// TkuvRegistry: a key store in a data file and its index (the data file's
// name with the extension ".rgx"), shared between processes under the mutex
// "KUV_REG_MUTEX_" + the data file's base name. Values are rewritten in place
// while they fit their reserved space (30 % more than their length when
// placed), moved to the data end when they grow, and the files are compacted
// when more than a fifth of a data file over 10240 bytes is waste.
//
// Each process keeps the index in memory: keys (ignoring case) to their
// entries. Entries are only appended or rewritten in place, so when another
// process changed the store the appended entries are read and the others are
// read again from the index when next used.
//
// Writes go value bytes, entry, header; the lock flag is set on disk while a
// write or a compaction runs, so the next holder of the mutex finds one that
// a killed process left half done and repairs the store: it finishes or
// discards a compaction, reopens files that a compaction replaced, and
// reloads the whole index.
//
// Compaction writes "<data>.cmp" and "<index>.cmp", renames the index copy to
// "<index>.new" (the commit point), then the data copy over the data file and
// "<index>.new" over the index.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/os/named_mutex.h"
#include "platform/values/date_time.h"
#include "server/common/security/registry_file.h"
#include "server/common/security/registry_format.h"

namespace kuv {

class TkuvRegistry {
 public:
  explicit TkuvRegistry(const std::string& fileName);
  ~TkuvRegistry() = default;
  TkuvRegistry(const TkuvRegistry&) = delete;
  TkuvRegistry& operator=(const TkuvRegistry&) = delete;

  // False when the key is not stored, or raises
  // "Key <key> not found in registry <file>" when mustExist.
  bool ReadValue(std::string_view key, std::string& value, bool mustExist = false);
  // time 0 stands for now.
  void WriteValue(std::string_view key, std::string_view value, TDateTime time = 0);
  bool GetEntryInfo(std::string_view key, TkuvRegEntry& entry);

  // Holds the store for several operations; calls nest.
  void Lock();
  void Unlock();

  const std::string& FileName() const { return fileName_; }

  // Tests only: called at each step of a compaction (1 copies written,
  // 2 committed, 3 data replaced, 4 index replaced).
  static inline void (*CompactionStepHook)(int step) = nullptr;

  static constexpr double GrowthFactor = 1.3;
  static constexpr double WasteRatio = 0.2;
  static constexpr uint32_t MinCompactSize = 10240;

 private:
  struct Slot {
    TkuvRegEntry Entry;
    std::string Key;
    uint64_t Generation = 0;  // the load that read the entry
  };

  void BeginOutermost();
  void ReadHeader();
  void WriteHeader();
  void MarkWriting();
  void Repair();
  void OpenFiles();
  void FinishOrDiscardCompaction();
  void LoadIndex();
  void LoadAppended();
  Slot* Find(std::string_view key);
  void Refresh(Slot& slot);
  TkuvRegEntry CheckedEntry(const char* p, uint64_t at) const;
  std::string ReadData(const TkuvRegEntry& entry) const;
  uint32_t ReservedFor(size_t length) const;
  uint32_t Place(uint32_t reserved);
  void Compact();
  void WriteCompactCopies(const std::string& dataCopy, const std::string& indexCopy);
  void CompactionStep(int step, const std::string& from, const std::string& to);
  [[noreturn]] void RaiseCorrupted() const;

  std::string fileName_;
  std::string indexName_;
  TMutex mutex_;
  TRegFile data_;
  TRegFile index_;
  std::unordered_map<std::string, Slot> entries_;  // by the upper-case key
  TkuvRegHeader header_;
  std::string diskHeader_;  // the header's bytes as the index file holds them
  int64_t lastCounter_ = -1;
  uint64_t indexEnd_ = kRegHeaderSize;  // after the last whole entry read
  bool indexTail_ = false;              // bytes of a partial entry follow indexEnd_
  uint64_t generation_ = 0;
  int nesting_ = 0;
  bool writing_ = false;
};

// Holds a store's lock for one scope.
class TkuvRegistryLock {
 public:
  explicit TkuvRegistryLock(TkuvRegistry& registry)
      : registry_(registry), unwinding_(std::uncaught_exceptions()) {
    registry_.Lock();
  }
  // A failed header write is raised, unless a failure is already on its way.
  ~TkuvRegistryLock() noexcept(false) {
    if (std::uncaught_exceptions() == unwinding_) {
      registry_.Unlock();
      return;
    }
    try {
      registry_.Unlock();
    } catch (...) {
    }
  }
  TkuvRegistryLock(const TkuvRegistryLock&) = delete;
  TkuvRegistryLock& operator=(const TkuvRegistryLock&) = delete;

 private:
  TkuvRegistry& registry_;
  int unwinding_;
};

}  // namespace kuv
