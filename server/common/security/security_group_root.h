#pragma once
// TSecurityGroupRoot: the group "root" at the top of the tree. It holds the
// keys that sign and encipher every record, the storage, the access lists in
// use, the groups opened by path and the storage keys of all stored groups.
//
// The record cipher is keyed from the public key (the records require it),
// so only the signature protects a record; the public-key text holds the
// signing exponent x. A root given keys as read-only keeps no nonce and
// refuses to save itself.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "server/common/security/custom_storage.h"
#include "server/common/security/elgamal.h"
#include "server/common/security/security_group.h"

namespace kuv {

class TSecurityGroupRoot : public TSecurityGroup {
 public:
  // Signing stops after this many signatures that do not verify.
  static constexpr int kSignTries = 16;

  TSecurityGroupRoot();
  ~TSecurityGroupRoot() override;

  // Merges each access list into the root's list of its name, until one changes.
  bool Check() override;

  void SetKeys(const TPrivateKey& privateKey, const TPublicKey& publicKey, bool readOnly);
  const TPublicKey& PublicKey() const { return public_key_; }
  const TPrivateKey& PrivateKey() const { return private_key_; }
  // Binds the storage (not owned) and reads the keys of all stored groups.
  void SetStorage(TCustomStorage* storage);
  TCustomStorage* Storage() const { return storage_; }
  const std::vector<std::string>& StoredGroups() const { return stored_groups_; }
  // The folder of the provider modules (the host program's folder at creation).
  const std::string& Folder() const { return folder_; }
  void SetFolder(std::string folder) { folder_ = std::move(folder); }
  const std::string& Options() const { return options_; }
  void SetOptions(std::string options) { options_ = std::move(options); }

  // The access list in use under that name (ignoring ASCII letter case),
  // else the stored "ACCESSLIST=" + name, then kept in use.
  IntfPtr<IAccessList> AccessListByName(const std::string& name);
  // Rebuilds every list from its provider, rewriting the stored ones whose
  // checksum changed; true when one was rewritten.
  bool RebuildAccessLists();
  // RebuildAccessLists, and only when it changed nothing, Check.
  bool UpdateAccessLists();
  // The group kept under the path (ignoring letter case), else a new group
  // opened by that path, loaded and kept.
  TSecurityGroup& GroupByPath(const std::string& path);

 protected:
  bool IsRoot() const override { return true; }

 private:
  TPrivateKey private_key_;
  TPublicKey public_key_;
  std::vector<std::pair<std::string, IntfPtr<IAccessList>>> access_lists_;
  TCustomStorage* storage_ = nullptr;
  std::map<std::string, std::unique_ptr<TSecurityGroup>> groups_by_path_;
  std::vector<std::string> stored_groups_;
  std::string folder_;
  std::string options_;
};

}  // namespace kuv
