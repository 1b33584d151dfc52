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

uint32_t* StampCell() {
  static TSharedMemory block(kConfigurationStampName, sizeof(uint32_t));
  static uint32_t* cell = [] {
    auto* stamp = static_cast<uint32_t*>(block.Map());
    uint32_t expected = 0;
    __atomic_compare_exchange_n(stamp, &expected, GetTickCount(), false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return stamp;
  }();
  return cell;
}

std::unique_ptr<TkuvMethodView> NewConfigurationView(const std::string& server) {
  auto view = std::make_unique<TkuvMethodView>();
  view->Server = server;
  view->SetTransaction(kConfigurationTransaction);
  return view;
}

// Under the cache's lock.
TField* CachedField(TConfigurationCache& cache, const std::string& name) {
  const uint32_t stamp = ConfigurationStamp();
  const bool refresh = cache.LastSeenStamp != stamp || stamp == 0;
  if (refresh || !cache.View) {
    if (!cache.View) cache.View = NewConfigurationView(cache.Server);
    cache.View->RefreshView();
  }
  TField* field = name.empty() ? nullptr : &cache.View->FieldByName(name);
  cache.LastSeenStamp = stamp;
  return field;
}
}  // namespace

uint32_t ConfigurationStamp() { return __atomic_load_n(StampCell(), __ATOMIC_SEQ_CST); }

void SetConfigurationStamp(uint32_t value) { __atomic_store_n(StampCell(), value, __ATOMIC_SEQ_CST); }

void SetConfigurationServer(const std::string& server) {
  TConfigurationCache& cache = ConfigurationCache();
  std::lock_guard<std::mutex> hold(cache.Lock);
  cache.Server = server;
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
  CachedField(cache, std::string());
  std::unique_ptr<TkuvMethodView> clone = NewConfigurationView(cache.Server);
  auto copy = std::make_unique<TkuvRecordset>();
  copy->SetResultDefinitions(true);
  copy->SetDefinitionName(kConfigurationTransaction);
  copy->SetAsString(cache.View->GetResultRecordset()->GetAsString());
  clone->AssignRecordset(copy.release());
  clone->Reopen();
  return clone;
}

}  // namespace kuv
