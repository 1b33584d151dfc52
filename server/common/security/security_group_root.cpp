/*
 * Supplies what the tree of groups needs from outside: keys, storage and access lists. An access
 * list in use comes either from its provider, constrained by the options, or from the copy kept in
 * storage; a rebuild compares the two by checksum and rewrites the copy when they differ. Check
 * merges the lists in use into the root's own lists, from which member groups take theirs.
 */
#include "server/common/security/security_group_root.h"

#include "platform/core/exception.h"
#include "platform/os/program_path.h"
#include "platform/text/ansi_case.h"
#include "server/common/security/access_list_cache.h"
#include "server/common/security/access_list_format.h"
#include "server/common/security/constrained_access_list.h"
#include "server/common/security/provider_pool.h"

namespace kuv {
namespace {

std::string AccessListKey(const std::string& name) { return "ACCESSLIST=" + name; }

}  // namespace

TSecurityGroupRoot::TSecurityGroupRoot() : TSecurityGroup("root", nullptr), folder_(ProgramFolder()) {}

// Groups opened by path go first: they refer to the root.
TSecurityGroupRoot::~TSecurityGroupRoot() { groups_by_path_.clear(); }

void TSecurityGroupRoot::SetKeys(const TPrivateKey& privateKey, const TPublicKey& publicKey, bool readOnly) {
  private_key_ = readOnly ? TPrivateKey{} : privateKey;
  public_key_ = publicKey;
  SetReadOnly(readOnly);
}

void TSecurityGroupRoot::SetStorage(TCustomStorage* storage) {
  storage_ = storage;
  // A snapshot taken at binding: groups stored later are not in it until SetStorage is called
  // again.
  stored_groups_ = storage != nullptr ? storage->List("GROUP=%") : std::vector<std::string>{};
}

IntfPtr<IAccessList> TSecurityGroupRoot::AccessListByName(const std::string& name) {
  for (const auto& [listName, list] : access_lists_)
    if (SameTextAscii(listName, name)) return list;
  if (storage_ == nullptr) throw Exception("Security storage not set");
  std::unique_ptr<TStream> stream = storage_->OpenStream(AccessListKey(name), TCustomStorage::kModeRead, nullptr);
  TMemoryStream none;
  // A list that is not stored is built from an empty stream and kept, so one stored later goes
  // unnoticed until a rebuild empties access_lists_.
  IntfPtr<IAccessList> list(new TAccessListCache(stream ? *stream : none, name));
  access_lists_.emplace_back(name, list);
  return list;
}

bool TSecurityGroupRoot::Check() {
  Load();
  // With two outdated lists that both change, one call merges the first and returns true; the next
  // finds its checksum equal and goes on to the second.
  for (auto& list : Lists())
    if (list->UpdateFromAccessList(*AccessListByName(list->Name()))) return true;
  return false;
}

bool TSecurityGroupRoot::RebuildAccessLists() {
  Load();
  access_lists_.clear();
  bool changed = false;
  for (auto& securityList : Lists()) {
    const std::string& name = securityList->Name();
    IntfPtr<IAccessList> provided = ProviderPool().GetList(name, folder_);
    IntfPtr<IAccessList> constrained(new TConstrainedAccessList(provided.get(), options_));
    if (storage_ != nullptr) {
      std::unique_ptr<TStream> stored = storage_->OpenStream(AccessListKey(name), TCustomStorage::kModeRead, nullptr);
      if (!stored || StoredChecksum(*stored) != constrained->Checksum()) {
        std::unique_ptr<TStream> out = storage_->OpenStream(AccessListKey(name), TCustomStorage::kModeWrite, nullptr);
        if (!out) throw Exception("Saving of group not allowed");
        IntfPtr<TAccessListCache> copy(new TAccessListCache(*constrained));
        copy->SaveToStream(*out);
        changed = true;
      }
    }
    access_lists_.emplace_back(name, constrained);
  }
  return changed;
}

bool TSecurityGroupRoot::UpdateAccessLists() { return RebuildAccessLists() || Check(); }

TSecurityGroup& TSecurityGroupRoot::GroupByPath(const std::string& path) {
  const std::string key = AnsiUpperCase(path);
  auto found = groups_by_path_.find(key);
  if (found != groups_by_path_.end()) return *found->second;
  std::unique_ptr<TSecurityGroup> group = CreateByPath(path, this);
  // Loaded before it is kept, so a group whose record is refused is not found by the next call.
  // The result is a separate object from the tree member of the same path, and its parent is the
  // root at whatever depth.
  group->Load();
  return *groups_by_path_.emplace(key, std::move(group)).first->second;
}

}  // namespace kuv
