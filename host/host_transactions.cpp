#include "host/host_transactions.h"

#include "server/common/interfaces/interface.h"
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

std::optional<std::string> TransactionScript(const std::string& method) {
  if (method.find('.') == std::string::npos) return std::nullopt;
  TRegistryLock lock;
  TKUVInterface* intf = lock.Registry().Find(method);
  if (!intf) return std::nullopt;
  std::string script = intf->GetScript();
  if (script.empty()) return std::nullopt;
  return script;
}

}  // namespace kuv
