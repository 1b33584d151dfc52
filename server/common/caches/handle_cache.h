#pragma once
// THandleCache: keeps operating-system file handles open between uses
// instead of opening the file per call. A name (a file path, compared
// exactly, as the file system does) maps to a TCacheItem that holds the
// handle, counts its users and serializes them.
//
//   THandle h = cache.Acquire(name);   // waits until no other user holds the name
//   ... use h (never close it) ...
//   cache.Release(name, h);            // on the thread that acquired it
//
// Different names are used in parallel; one name's users take turns (across
// processes for locked items). An item without users is freed (its file
// closed) on Release when the idle time is 0 or free-now is asked, otherwise
// by Expire once the idle time has passed since its last release. A releaser
// thread runs Expire every check interval while the interval is not 0.
//
// Destroy the cache only when no handle is acquired.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "server/common/caches/cache_item.h"
#include "server/common/hash/hash_list.h"

namespace kuv {

class TReleaser;

class THandleCache {
 public:
  static constexpr int DefaultIdleTime = 60000;

  // lockedMode is kept for derived caches (LockedMode()); the base class makes
  // every item in plain mode.
  THandleCache(TCacheItemClass itemClass, bool lockedMode);
  // Stops the releaser, then frees every item.
  virtual ~THandleCache();
  THandleCache(const THandleCache&) = delete;
  THandleCache& operator=(const THandleCache&) = delete;

  // The name's handle, once the calling thread holds the name. NoHandle when
  // the file cannot be opened (the cache is then as it was); in locked mode
  // raises the time-out text when the lock is not had within LockTimeout().
  THandle Acquire(const std::string& name);
  // As Acquire, but raises the operating system's error (naming the file)
  // where Acquire answers NoHandle.
  THandle AcquireOrRaise(const std::string& name);
  // Gives back what Acquire returned: releases the name's lock, stamps the
  // release time and counts the user out (passing handle to the item); frees
  // the item when it has no users left and freeNow is set or the idle time is
  // 0. Raises when the calling thread does not hold the name; a name the
  // cache does not hold is ignored.
  void Release(const std::string& name, THandle handle, bool freeNow = false);

  // Frees every item without users for which force is set, the idle time is
  // negative, or more than the idle time has passed since its last release.
  // With force, items in use are marked to go at the first check after their
  // last user leaves.
  void Expire(bool force);
  void ExpireAll() { Expire(true); }
  // Frees the name's item (closing its file) when nobody uses it; a name in
  // use or not held is left as it is. Writers call it so that the next
  // reader opens the file afresh.
  void FreeIfIdle(const std::string& name);

  int IdleTime() const;            // ms; DefaultIdleTime unless set
  void SetIdleTime(int milliseconds);
  uint32_t CheckInterval() const;  // ms; 0 (no releaser) unless set
  // Not 0: starts the releaser (or gives it the new interval, effective at
  // once); 0: stops and frees it.
  void SetCheckInterval(uint32_t milliseconds);
  // How long a locked item's lock is waited for (TCacheItem::DefaultLockTimeout).
  uint32_t LockTimeout() const;
  void SetLockTimeout(uint32_t milliseconds);

  bool LockedMode() const { return locked_mode_; }
  int Count() const;                              // items held
  int UseCount(const std::string& name) const;    // 0 when the name is not held

 protected:
  // A new item of the item class, in plain mode; a cache that wants locked
  // items overrides this.
  virtual std::unique_ptr<TCacheItem> MakeItem(const std::string& name);
  TCacheItemClass ItemClass() const { return item_class_; }

 private:
  struct TUse {
    TCacheItem* item;
    THandle handle;
    uint32_t lockTimeout;
  };

  TCacheItem* Find(const std::string& name) const;
  TUse CountUse(const std::string& name);
  THandle LockItem(const TUse& use);
  // Caller holds lock_.
  void CountDown(TCacheItem& item, THandle handle, bool freeNow);
  bool Expired(const TCacheItem& item, bool force, uint64_t now) const;
  void FreeReleaser();

  const TCacheItemClass item_class_;
  const bool locked_mode_;
  mutable std::mutex lock_;  // guards items_, the items' counts, handles and stamps, and the times
  THashList items_;
  int idle_time_ = DefaultIdleTime;
  uint32_t lock_timeout_ = TCacheItem::DefaultLockTimeout;

  mutable std::mutex releaser_lock_;  // never held together with lock_
  uint32_t check_interval_ = 0;
  std::unique_ptr<TReleaser> releaser_;
};

}  // namespace kuv
