#include "client/methodviews/interface_known.h"

#include "server/common/defs/interface_defs_source.h"
#include "server/common/interfaces/interfaces.h"

namespace kuv {

bool InterfaceKnown(const std::string& fullName) {
  // The registry installs itself as the definitions' source when it starts;
  // until then it is asked directly.
  TKUVInterfaceDefsSource* source = InterfaceDefsSource();
  if (!source) return KuvInterfacesInstance().Exists(fullName);
  try {
    source->WithInterfaceDefs(fullName, 1, false, [](const TKUVCustomSymbolDefs&, uint16_t) {});
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace kuv
