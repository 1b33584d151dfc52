#include "server/common/caches/handle_cache.h"

#include <vector>

#include "platform/core/exception.h"
#include "platform/os/threads.h"
#include "server/common/caches/releaser.h"
#include "server/common/defs/debug_output.h"

namespace kuv {

namespace {
TCacheItem* ItemOf(void* data) { return static_cast<TCacheItem*>(static_cast<TObject*>(data)); }
}  // namespace

THandleCache::THandleCache(TCacheItemClass itemClass, bool lockedMode)
    : item_class_(itemClass), locked_mode_(lockedMode) {
  items_.SetCompareMode(THashCompare::Exact);
  items_.SetOwnership(THashOwnership::Object);
}

THandleCache::~THandleCache() {
  FreeReleaser();
  std::lock_guard<std::mutex> hold(lock_);
  items_.Clear();  // item destructors close their files and never raise
}

std::unique_ptr<TCacheItem> THandleCache::MakeItem(const std::string& name) { return item_class_(name, false); }

TCacheItem* THandleCache::Find(const std::string& name) const {
  void* data = nullptr;
  return items_.Find(name, data) ? ItemOf(data) : nullptr;
}

THandle THandleCache::Acquire(const std::string& name) {
  TUse use;
  try {
    use = CountUse(name);
  } catch (const Exception&) {
    return NoHandle;
  }
  return LockItem(use);
}

THandle THandleCache::AcquireOrRaise(const std::string& name) { return LockItem(CountUse(name)); }

// Under the cache lock: the name's item (made and added when absent) counts
// the new user. Nothing changes when making the item or counting raises.
THandleCache::TUse THandleCache::CountUse(const std::string& name) {
  std::lock_guard<std::mutex> hold(lock_);
  TCacheItem* item = Find(name);
  if (item) {
    item->AcquireUse();
  } else {
    std::unique_ptr<TCacheItem> made = MakeItem(name);
    made->AcquireUse();
    items_.Add(name, static_cast<TObject*>(made.get()));
    item = made.release();
  }
  return TUse{item, item->Handle(), lock_timeout_};
}

// Outside the cache lock, so that other names stay usable while this one is
// waited for. A user that gives up waiting is counted out again.
THandle THandleCache::LockItem(const TUse& use) {
  try {
    use.item->Lock(use.lockTimeout);
  } catch (...) {
    std::lock_guard<std::mutex> hold(lock_);
    CountDown(*use.item, NoHandle, false);
    throw;
  }
  return use.handle;
}

void THandleCache::Release(const std::string& name, THandle handle, bool freeNow) {
  std::lock_guard<std::mutex> hold(lock_);
  TCacheItem* item = Find(name);
  if (!item) return;
  item->Unlock();
  CountDown(*item, handle, freeNow);
}

void THandleCache::CountDown(TCacheItem& item, THandle handle, bool freeNow) {
  item.StampRelease();
  if (item.ReleaseUse(handle) > 0 || !(freeNow || idle_time_ == 0)) return;
  std::string name = item.Name();  // the key must outlive the item that Remove frees
  items_.Remove(name);
}

bool THandleCache::Expired(const TCacheItem& item, bool force, uint64_t now) const {
  if (force || idle_time_ < 0 || item.ExpireDue()) return true;
  return now - item.LastRelease() > static_cast<uint64_t>(idle_time_);
}

void THandleCache::Expire(bool force) {
  std::lock_guard<std::mutex> hold(lock_);
  uint64_t now = GetTickCount64();
  std::vector<std::string> expired;
  items_.ForEach([&](THashList&, const std::string& key, bool&, void* data) {
    TCacheItem* item = ItemOf(data);
    if (item->UseCount() > 0) {
      if (force) item->MarkExpireDue();
    } else if (Expired(*item, force, now)) {
      expired.push_back(key);
    }
  });
  for (const std::string& name : expired) items_.Remove(name);
}

void THandleCache::FreeIfIdle(const std::string& name) {
  std::lock_guard<std::mutex> hold(lock_);
  TCacheItem* item = Find(name);
  if (item && item->UseCount() == 0) items_.Remove(name);
}

int THandleCache::IdleTime() const {
  std::lock_guard<std::mutex> hold(lock_);
  return idle_time_;
}

void THandleCache::SetIdleTime(int milliseconds) {
  std::lock_guard<std::mutex> hold(lock_);
  idle_time_ = milliseconds;
}

uint32_t THandleCache::LockTimeout() const {
  std::lock_guard<std::mutex> hold(lock_);
  return lock_timeout_;
}

void THandleCache::SetLockTimeout(uint32_t milliseconds) {
  std::lock_guard<std::mutex> hold(lock_);
  lock_timeout_ = milliseconds;
}

uint32_t THandleCache::CheckInterval() const {
  std::lock_guard<std::mutex> hold(releaser_lock_);
  return check_interval_;
}

void THandleCache::SetCheckInterval(uint32_t milliseconds) {
  if (milliseconds == 0) {
    FreeReleaser();
    return;
  }
  std::lock_guard<std::mutex> hold(releaser_lock_);
  check_interval_ = milliseconds;
  if (releaser_)
    releaser_->SetCheckInterval(milliseconds);
  else
    releaser_ = std::make_unique<TReleaser>(*this, milliseconds);
}

// Joining the thread while holding releaser_lock_ is safe: the releaser only
// takes the cache lock.
void THandleCache::FreeReleaser() {
  std::lock_guard<std::mutex> hold(releaser_lock_);
  check_interval_ = 0;
  if (!releaser_) return;
  OutputDebugString("Waiting for Releaser");
  releaser_->Terminate();
  releaser_->WaitFor();
  OutputDebugString("Waiting for Releaser - DONE");
  OutputDebugString("Destroying Releaser");
  releaser_.reset();
  OutputDebugString("Destroying Releaser - DONE");
}

int THandleCache::Count() const {
  std::lock_guard<std::mutex> hold(lock_);
  return items_.Count();
}

int THandleCache::UseCount(const std::string& name) const {
  std::lock_guard<std::mutex> hold(lock_);
  TCacheItem* item = Find(name);
  return item ? item->UseCount() : 0;
}

}  // namespace kuv
