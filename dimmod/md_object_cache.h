#pragma once
// The process-wide object cache: parsed metadata documents, extension lists
// and table descriptions shared by name ("xml.", "uext.", "mext.",
// "dbschema.fields."). A caller acquires a name, which locks the entry's
// object for it alone (building it when the entry is empty), and releases
// the name when done; the others wait for it meanwhile. An entry is never
// freed while a caller holds it or waits for it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "server/common/hash/object.h"

namespace kuv::MDModel {

class TCachedObj : public TObject {
 public:
  TCachedObj(std::unique_ptr<TObject> obj, std::string name);
  // Frees the object, ignoring what freeing it raises.
  ~TCachedObj() override;

  void LockEntry() { Lock.lock(); }
  void UnlockEntry() { Lock.unlock(); }
  int32_t AddUse() { return ++UseCount; }
  int32_t DropUse() { return --UseCount; }

  std::mutex Lock;
  std::atomic<int32_t> UseCount{0};
  std::string Name;
  std::unique_ptr<TObject> Obj;
};

// The entry's object (nullptr for a new or empty entry), with the entry
// locked for the caller until CacheRelease of the same name.
TObject* CacheAcquire(const std::string& name);
// Hands obj back: the object CacheAcquire answered, or a new one that an
// empty entry takes over (nullptr leaves the entry empty). obj becomes
// nullptr when the cache keeps it. An entry that no caller uses and that
// holds nothing is dropped.
void CacheRelease(const std::string& name, TObject*& obj);
// The number of entries (for tests and benchmarks).
int CacheEntryCount();
// Tests and benchmarks only: frees every entry no caller holds, so that the
// next read of a name goes to the storage again.
void CacheClearForTests();

}  // namespace kuv::MDModel
