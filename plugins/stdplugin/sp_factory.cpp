/*
 * Keeps the module's table of form patterns and makes providers from it. Registration appends a
 * row under a lock; GetProvider looks in its own cache first, then tries the rows in order and
 * caches what the first match makes.
 */
#include "plugins/stdplugin/sp_factory.h"

#include <mutex>

#include "plugins/stdplugin/form_pattern.h"
#include "server/common/objects/module_class.h"

namespace kuv {

namespace {

struct TProviderTable {
  std::mutex lock;
  std::vector<TRegisteredSP> rows;
};

// A function-local static is built on first use, so registrations made during static
// initialisation find it ready.
TProviderTable& Table() {
  static TProviderTable table;
  return table;
}

}  // namespace

void RegisterSecurityProvider(const TGUID& classId, const std::string& pattern, TCOMObjectClass providerClass) {
  {
    TProviderTable& table = Table();
    std::lock_guard guard(table.lock);
    table.rows.push_back({providerClass, classId, pattern});
  }
  RegisterModuleClass(classId, providerClass);
}

std::vector<TRegisteredSP> RegisteredSecurityProviders() {
  TProviderTable& table = Table();
  std::lock_guard guard(table.lock);
  return table.rows;
}

void TSPFactory::GetProvider(const char* formKey, ISecurityProvider** provider) {
  *provider = nullptr;
  const std::string key = formKey == nullptr ? "" : formKey;
  auto cached = cache_.find(key);
  if (cached != cache_.end()) {
    *provider = IntfPtr<ISecurityProvider>(cached->second).Detach();
    return;
  }
  // Walks a copy of the table, so the lock is not held while a provider is constructed. When no
  // row matches, nothing is cached and the next request scans again.
  for (const TRegisteredSP& row : RegisteredSecurityProviders()) {
    if (!MatchFormPattern(row.Pattern, key)) continue;
    // Made without the factory as controller: the provider would hold the
    // factory that holds it in its cache, and neither would ever be freed.
    IntfPtr<IInterface> object(static_cast<ICOMObject*>(row.ProviderClass(nullptr, row.ClassID)));
    IntfPtr<ISecurityProvider> made = Supports<ISecurityProvider>(object.get());
    cache_.emplace(key, made);
    *provider = made.Detach();
    return;
  }
}

}  // namespace kuv
