#include "host/host_transactions.h"

#include <shared_mutex>
#include <unordered_map>

#include "server/common/interfaces/interface.h"
#include "server/common/interfaces/interface_defs_generation.h"
#include "server/common/interfaces/interface_options.h"
#include "server/common/interfaces/interfaces.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/field_type.h"
#include "server/common/defs/interface_defs_cache.h"

namespace kuv {

void EnableTransactionScripts() { SetDefaultLoadScripts(true); }

namespace {

// Lookups select the registry's current library: one thread at a time.
class TRegistryLock {
 public:
  TRegistryLock() : registry_(KuvInterfacesInstance()) { registry_.Lock(); }
  ~TRegistryLock() { registry_.Unlock(); }
  TRegistryLock(const TRegistryLock&) = delete;
  TRegistryLock& operator=(const TRegistryLock&) = delete;
  TKUVInterfaces& Registry() { return registry_; }

 private:
  TKUVInterfaces& registry_;
};

}  // namespace

namespace {
std::vector<std::string> InterfaceDefNames(TKUVInterfaceSymbolDefs& defs, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(defs.GetItem(i).Name());
  return names;
}
}  // namespace

std::vector<std::string> ParameterNames(const std::string& method) {
  TRegistryLock lock;
  TKUVInterface& intf = lock.Registry().InterfaceByName(method);
  return InterfaceDefNames(intf.ParamDefs(), intf.ParamCount());
}

std::string ParameterRecordType(const std::string& method, const std::string& param) {
  if (method.find('.') == std::string::npos) return {};
  TRegistryLock lock;
  TKUVInterface* intf = lock.Registry().Find(method);
  if (!intf) return {};
  for (int i = 0; i < intf->ParamCount(); ++i)
    if (const auto& def = intf->ParamDefs().GetItem(i); AnsiSameText(def.Name(), param) && def.DataType() == kTypeRecord)
      return def.TypeName();
  return {};
}

bool HasInterface(const std::string& method) {
  if (method.find('.') == std::string::npos) return false;
  // Definitions kept for it mean it exists, without the registry's lock.
  if (InterfaceDefsKept(method)) return true;
  TRegistryLock lock;
  return lock.Registry().Find(method) != nullptr;
}

uint8_t InterfaceKind(const std::string& method) {
  if (method.find('.') == std::string::npos) return 0;
  TRegistryLock lock;
  const TKUVInterface* intf = lock.Registry().Find(method);
  return intf ? intf->Kind() : 0;
}

std::vector<std::string> ResultFieldNames(const std::string& method) {
  if (method.find('.') == std::string::npos) return {};
  TRegistryLock lock;
  TKUVInterface* intf = lock.Registry().Find(method);
  if (!intf) return {};
  return InterfaceDefNames(intf->FieldDefs(), intf->FieldCount());
}

namespace {

// The scripts of interfaces the registry has found, kept per upper-cased name
// while its generation of definitions stays (an edit, a reload or a watched
// file's change moves it on): a call's lookup takes no registry lock. A name
// not found is asked again each time, as its library may appear later.
class TKeptScripts {
 public:
  std::optional<std::optional<std::string>> Find(const std::string& key, uint64_t generation) {
    std::shared_lock reading(lock_);
    if (generation != generation_) return std::nullopt;
    auto it = scripts_.find(key);
    if (it == scripts_.end()) return std::nullopt;
    return it->second;
  }
  // generation: as read before the registry was asked.
  void Keep(std::string key, uint64_t generation, std::optional<std::string> script) {
    std::unique_lock writing(lock_);
    if (generation < generation_) return;  // already out of date
    if (generation > generation_) {
      scripts_.clear();
      generation_ = generation;
    }
    scripts_.insert_or_assign(std::move(key), std::move(script));
  }

 private:
  std::shared_mutex lock_;
  uint64_t generation_ = 0;
  std::unordered_map<std::string, std::optional<std::string>> scripts_;
};

TKeptScripts& KeptScripts() {
  static TKeptScripts kept;
  return kept;
}

}  // namespace

std::optional<std::string> TransactionScript(const std::string& method) {
  if (method.find('.') == std::string::npos) return std::nullopt;
  const uint64_t generation = InterfaceDefsGeneration();
  std::string key = AnsiUpperCase(method);
  if (auto kept = KeptScripts().Find(key, generation)) return *kept;
  std::optional<std::string> script;
  {
    TRegistryLock lock;
    TKUVInterface* intf = lock.Registry().Find(method);
    if (!intf) return std::nullopt;
    if (std::string text = intf->GetScript(); !text.empty()) script = std::move(text);
  }
  KeptScripts().Keep(std::move(key), generation, script);
  return script;
}

}  // namespace kuv
