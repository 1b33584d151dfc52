#pragma once
// The base of the providers: a reference-counted object answering
// ISecurityProvider, whose FillAccessList each provider overrides (the base
// leaves list as the caller passed it). Providers that run business
// transactions do so through BusinessCall, the remote-call layer unless
// replaced.
#include <string>

#include "plugins/stdplugin/business_rows.h"
#include "plugins/stdplugin/security_provider.h"
#include "server/common/objects/com_object.h"

namespace kuv {

class TBasicSecurityProvider : public TCOMObject, public ISecurityProvider {
 public:
  explicit TBasicSecurityProvider(IInterface* controller = nullptr) : TCOMObject(controller) {}
  KUV_COM_INTERFACES(TCOMObject, ISecurityProvider)

  void FillAccessList(ISPContext*, const char*, int32_t&, IString*, const char*, IAccessList**) override {}

  void SetBusinessCall(TBusinessCall call) { call_ = std::move(call); }

 protected:
  TSPRows BusinessCall(const std::string& method, const std::vector<std::string>& names = {},
                       const std::vector<Variant>& values = {}) const {
    return call_(method, names, values);
  }

 private:
  TBusinessCall call_ = &KuvCallRows;
};

// The context's texts; empty for a nil context.
struct TSPContextTexts {
  std::string MenuPath, KeyPrefix, Parameters, Text1, Text2, Text3;
};
TSPContextTexts ReadContextTexts(ISPContext* context);

}  // namespace kuv
