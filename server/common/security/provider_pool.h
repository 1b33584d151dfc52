#pragma once
// Security-list providers: modules "<folder><name>.spv" made through the
// object runtime by the class id below. The object answers the provider
// interface (a named access list with a fill operation after its own);
// fill runs once, and then the object is used as an access list.
#include <string>

#include "server/common/security/access_list.h"

namespace kuv {

struct ISecurityListProvider : INamedAccessList {
  static constexpr TGUID IID{0xA5808205, 0xA25E, 0x441C, {0xA5, 0xD1, 0xC8, 0x2F, 0x60, 0x43, 0x1D, 0x19}};
  virtual void Fill() = 0;
};

inline constexpr TGUID CLSID_SecurityListProvider = ISecurityListProvider::IID;

class TProviderPool {
 public:
  // The filled list of provider name in folder (which ends with a
  // delimiter). A name that would leave the folder, or a module that cannot
  // make the object, raises "Could not load SecurityList " + name.
  IntfPtr<IAccessList> GetList(const std::string& name, const std::string& folder);
};

// The process-wide pool.
TProviderPool& ProviderPool();

}  // namespace kuv
