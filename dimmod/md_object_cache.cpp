/*
 * Keeps one entry per name under two locks: ListLock guards the map and is held briefly, while the
 * entry's own lock belongs to one caller from CacheAcquire to CacheRelease. UseCount counts
 * holders and waiters, which keeps an entry from being erased under them.
 */
#include "dimmod/md_object_cache.h"

#include <unordered_map>

namespace kuv::MDModel {

namespace {

struct TObjectCache {
  std::mutex ListLock;
  std::unordered_map<std::string, std::unique_ptr<TCachedObj>> Entries;
};

// Made when the model's code is loaded and freed when it is unloaded.
TObjectCache gCache;

}  // namespace

TCachedObj::TCachedObj(std::unique_ptr<TObject> obj, std::string name) : Name(std::move(name)), Obj(std::move(obj)) {}

TCachedObj::~TCachedObj() {
  // An exception leaving a destructor would end the program.
  try {
    Obj.reset();
  } catch (...) {
  }
}

TObject* CacheAcquire(const std::string& name) {
  TCachedObj* entry;
  {
    // This guard must be gone before LockEntry waits: CacheRelease takes ListLock while its caller
    // still holds the entry, so waiting with both would deadlock.
    std::lock_guard guard(gCache.ListLock);
    auto& slot = gCache.Entries[name];
    if (!slot) slot = std::make_unique<TCachedObj>(nullptr, name);
    entry = slot.get();
    entry->AddUse();
  }
  // Counted as a user, the entry stays until this caller releases it.
  entry->LockEntry();
  return entry->Obj.get();
}

void CacheRelease(const std::string& name, TObject*& obj) {
  std::lock_guard guard(gCache.ListLock);
  auto found = gCache.Entries.find(name);
  if (found == gCache.Entries.end()) {
    gCache.Entries.emplace(name, std::make_unique<TCachedObj>(std::unique_ptr<TObject>(obj), name));
    obj = nullptr;
    return;
  }
  TCachedObj& entry = *found->second;
  if (!entry.Obj) entry.Obj.reset(obj);
  const int32_t users = entry.DropUse();
  entry.UnlockEntry();
  if (users > 0 || obj) {
    obj = nullptr;
    return;
  }
  gCache.Entries.erase(found);
}

void CacheClearForTests() {
  std::lock_guard guard(gCache.ListLock);
  std::erase_if(gCache.Entries, [](const auto& entry) { return entry.second->UseCount == 0; });
}

int CacheEntryCount() {
  std::lock_guard guard(gCache.ListLock);
  return static_cast<int>(gCache.Entries.size());
}

}  // namespace kuv::MDModel
