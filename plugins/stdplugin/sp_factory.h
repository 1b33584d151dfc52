#pragma once
// TSPFactory: hands out the provider of a form key. Its cache maps each key
// as asked (letter case ignored) to the provider made for it, holding one
// reference; otherwise the provider table's first row whose pattern matches
// (MatchFormPattern) makes a new one.
//
// The provider table is the module's: rows appended by
// RegisterSecurityProvider in registration order, for the life of the module.
#include <map>
#include <string>
#include <vector>

#include "plugins/stdplugin/ansi_text_less.h"
#include "plugins/stdplugin/security_provider.h"
#include "server/common/objects/class_registry.h"

namespace kuv {

struct TRegisteredSP {
  TCOMObjectClass ProviderClass;
  TGUID ClassID;
  std::string Pattern;
};

// Appends the row and registers classId with the class under this module's
// path, so that DLLCreateObject also makes the provider directly.
void RegisterSecurityProvider(const TGUID& classId, const std::string& pattern, TCOMObjectClass providerClass);
std::vector<TRegisteredSP> RegisteredSecurityProviders();

class TSPFactory : public TCOMObject, public ISecurityProviderFactory {
 public:
  using TCOMObject::TCOMObject;
  KUV_COM_INTERFACES(TCOMObject, ISecurityProviderFactory)

  void GetProvider(const char* formKey, ISecurityProvider** provider) override;

 private:
  std::map<std::string, IntfPtr<ISecurityProvider>, TAnsiTextLess> cache_;
};

}  // namespace kuv
