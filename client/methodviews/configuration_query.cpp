/*
 * Keeps one configuration view per process and uses a stamp in shared memory to decide when to
 * call the transaction again. An access takes the cache's lock, reads the stamp and refreshes the
 * view if the stamp differs from the last one seen, is 0, or no view exists yet. A clone passes
 * the same check and then copies the cached rows as text into a view of its own. The cache's lock
 * is taken before the stamp block's, and that order must be kept to avoid a deadlock.
 */
#include "client/methodviews/configuration_query.h"

#include <mutex>

#include "client/methodviews/method_view.h"
#include "platform/os/shared_memory.h"
#include "platform/os/threads.h"

namespace kuv {

namespace {
struct TConfigurationCache {
  std::mutex Lock;
  std::unique_ptr<TkuvMethodView> View;
  uint32_t LastSeenStamp = 0;
  std::string Server;
};

TConfigurationCache& ConfigurationCache() {
  static TConfigurationCache cache;
  return cache;
}

struct TStampBlock {
  std::mutex Lock;
  std::string Name = kConfigurationStampName;
  std::unique_ptr<TSharedMemory> Block;
};

TStampBlock& StampBlock() {
  static TStampBlock block;
  return block;
}

// The stamp in the shared block, opened on first use; a 0 found there
// becomes this process's tick count.
uint32_t* StampCell() {
  TStampBlock& stamp = StampBlock();
  std::lock_guard<std::mutex> hold(stamp.Lock);
  if (!stamp.Block) {
    stamp.Block = std::make_unique<TSharedMemory>(stamp.Name, sizeof(uint32_t));
    auto* cell = static_cast<uint32_t*>(stamp.Block->Map());
    uint32_t expected = 0;
    // The exchange succeeds only while the cell is still 0. If two processes find 0 at once, one
    // tick count is stored and the other process goes on with it.
    __atomic_compare_exchange_n(cell, &expected, GetTickCount(), false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  }
  return static_cast<uint32_t*>(stamp.Block->Memory());
}

std::unique_ptr<TkuvMethodView> NewConfigurationView(const std::string& server) {
  auto view = std::make_unique<TkuvMethodView>();
  view->Server = server;
  view->SetTransaction(kConfigurationTransaction);
  return view;
}

// Under the cache's lock.
TField* CachedField(TConfigurationCache& cache, const std::string& name) {
  // Read before the refresh: a stamp written while the call is running still differs from
  // LastSeenStamp afterwards, so the next use refreshes again.
  const uint32_t stamp = ConfigurationStamp();
  const bool refresh = cache.LastSeenStamp != stamp || stamp == 0;
  if (refresh || !cache.View) {
    if (!cache.View) cache.View = NewConfigurationView(cache.Server);
    cache.View->RefreshView();
  }
  TField* field = name.empty() ? nullptr : &cache.View->FieldByName(name);
  // Reached only when the refresh and the field lookup succeeded, so a refresh that raised is
  // tried again on the next use.
  cache.LastSeenStamp = stamp;
  return field;
}
}  // namespace

uint32_t ConfigurationStamp() { return __atomic_load_n(StampCell(), __ATOMIC_SEQ_CST); }

void SetConfigurationStamp(uint32_t value) { __atomic_store_n(StampCell(), value, __ATOMIC_SEQ_CST); }

void UseConfigurationStampBlock(const std::string& name) {
  TStampBlock& stamp = StampBlock();
  std::lock_guard<std::mutex> hold(stamp.Lock);
  stamp.Name = name;
  stamp.Block.reset();
}

void SetConfigurationServer(const std::string& server) {
  TConfigurationCache& cache = ConfigurationCache();
  std::lock_guard<std::mutex> hold(cache.Lock);
  cache.Server = server;
  // An existing view uses the new address from its next call on; its rows stay until the stamp
  // asks for a refresh.
  if (cache.View) cache.View->Server = server;
}

TField* ConfigurationField(const std::string& name) {
  TConfigurationCache& cache = ConfigurationCache();
  std::lock_guard<std::mutex> hold(cache.Lock);
  return CachedField(cache, name);
}

std::unique_ptr<TkuvMethodView> KuvCloneConfiguration() {
  TConfigurationCache& cache = ConfigurationCache();
  std::lock_guard<std::mutex> hold(cache.Lock);
  // The empty name asks for no field, only for the refresh check.
  CachedField(cache, std::string());
  std::unique_ptr<TkuvMethodView> clone = NewConfigurationView(cache.Server);
  auto copy = std::make_unique<TkuvRecordset>();
  copy->SetResultDefinitions(true);
  copy->SetDefinitionName(kConfigurationTransaction);
  copy->SetAsString(cache.View->GetResultRecordset()->GetAsString());
  clone->AssignRecordset(copy.release());
  // Reopen switches execution off, so the clone opens on the copied rows without calling the
  // transaction.
  clone->Reopen();
  return clone;
}

}  // namespace kuv
