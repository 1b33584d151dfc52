/*
 * Rebuilds the access lists of a stored group tree and signs it again, offered as a server method
 * for administrators. The method checks the caller's group before it creates a storage, then
 * passes the storage and both key texts to the rebuild. That takes a process-wide lock and sets
 * folder, storage and keys on the root before updating.
 */
#include "server/system/root_access_list.h"

#include <mutex>

#include "platform/os/file_names.h"
#include "server/common/entry/method_registry.h"
#include "server/common/security/elgamal.h"
#include "server/common/security/kuv_storage.h"
#include "server/common/security/security_group_root.h"
#include "server/system/caller_rights.h"
#include "server/system/host_routines.h"

namespace kuv {

namespace {

constexpr const char* kRootAccessListMethod = "users.BuildRootAccessList";

std::mutex& RootAccessListLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

void BuildRootAccessList(TCustomStorage& storage, const std::string& providerFolder, const std::string& publicKey,
                         const std::string& privateKey) {
  std::lock_guard<std::mutex> hold(RootAccessListLock());
  TSecurityGroupRoot root;
  root.SetFolder(providerFolder);
  root.SetStorage(&storage);
  TPublicKey publicPart;
  TPrivateKey privatePart;
  StrToPublicKey(publicKey, publicPart);
  StrToPrivateKey(privateKey, privatePart);
  root.SetKeys(privatePart, publicPart, false);
  // An unchanged tree is not saved, yet the flush below still runs, for writes the update itself
  // may have left pending.
  if (root.UpdateAccessLists()) root.Save(true);
  storage.Flush();
}

void UsersBuildRootAccessList(IkuvInput* in, IkuvOutput*, IkuvDataPool*) {
  RequireGroup(in, kRootAccessListMethod, kAdminGroup);
  TkuvStorage storage;
  BuildRootAccessList(storage, IncludeTrailingPathDelimiter(in->ServerFolder()) + "appmap/", in->Text("puk"),
                      in->Text("prk"));
}

void RegisterRootAccessListMethod() { KuvRegisterMethod(kRootAccessListMethod, &UsersBuildRootAccessList); }

}  // namespace kuv
