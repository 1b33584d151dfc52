/*
 * Makes a provider object from its module, fills it and hands it out as a plain access list.
 * Nothing is kept between calls, so each call makes and fills an object anew.
 */
#include "server/common/security/provider_pool.h"

#include "platform/core/exception.h"
#include "server/common/objects/object_runtime.h"

namespace kuv {

IntfPtr<IAccessList> TProviderPool::GetList(const std::string& name, const std::string& folder) {
  // The name becomes part of a file path, so separators, dot names and an embedded zero byte are
  // refused before any module is looked for.
  const bool safeName = !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." &&
                        name != ".." && name.find('\0') == std::string::npos;
  IntfPtr<ISecurityListProvider> provider;
  if (safeName) provider = CreateCOMObjectAs<ISecurityListProvider>(folder + name + ".spv", CLSID_SecurityListProvider);
  if (!provider) throw Exception("Could not load SecurityList " + name);
  provider->Fill();
  return IntfPtr<IAccessList>(provider.get());
}

TProviderPool& ProviderPool() {
  static TProviderPool pool;
  return pool;
}

}  // namespace kuv
