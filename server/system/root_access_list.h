#pragma once
// "users.BuildRootAccessList": when the grantable items of the security
// providers change, an administrator's client has the server rebuild the
// access lists and sign the group tree again with the key pair it sends.
#include <string>

#include "server/common/entry/host_interfaces.h"

namespace kuv {

class TCustomStorage;

// Rebuilds every access list of the tree stored in storage from the provider
// modules in providerFolder and, when anything changed, saves the root and
// the groups below it signed with the keys (their texts as the security
// store writes them); then flushes the storage. One rebuild at a time runs
// in the process. The key texts are neither logged nor kept.
void BuildRootAccessList(TCustomStorage& storage, const std::string& providerFolder, const std::string& publicKey,
                         const std::string& privateKey);

// The method: for the group ADMIN only, over the server's security storage
// and the provider modules in "appmap" beside the host.
void UsersBuildRootAccessList(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);

void RegisterRootAccessListMethod();

}  // namespace kuv
