#pragma once
// TSecurityList: the rights of one group on one access list, the state of
// each item key: 0 granted, 1 denied, 2 granted and passed down to the
// members' granted entries, 3 new (not yet decided). Delegation rules are
// stored and carried with the list; no rule ever matches, so the state
// decision is that of the parent's state alone.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/interface.h"
#include "server/common/hash/hash_list.h"
#include "server/common/security/access_list.h"
#include "server/common/security/group_record.h"

namespace kuv {

class TSecurityGroup;

struct TAccess {
  std::string Key;
  uint8_t State = 0;
  uint8_t Used = 0;  // marks accesses met while the list is merged
};

struct TDelegationRule {
  uint8_t Kind = 0;
  std::string Pattern;
  std::string Text;
};

struct TDataFilter {
  std::string Name, Text1, Text2;
};

class TSecurityList {
 public:
  static constexpr uint8_t kGranted = 0, kDenied = 1, kPassedDown = 2, kNew = 3;

  TSecurityList(TSecurityGroup& owner, std::string name) : owner_(owner), name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  int32_t Checksum() const { return checksum_; }
  void SetChecksum(int32_t checksum) { checksum_ = checksum; }
  bool Merged() const { return merged_; }
  const std::vector<std::unique_ptr<TAccess>>& Accesses() const { return accesses_; }
  const std::vector<TDelegationRule>& Rules() const { return rules_; }

  TAccess* Find(const std::string& key);
  TAccess& Add(const std::string& key, uint8_t state, uint8_t used);

  // Merges the parent's list P into this one; true when a granted state
  // changed (or a purge removed one).
  bool UpdateFromParent(TSecurityList& parent);
  // In the root: every item of the access list becomes granted when its
  // checksum differs from this list's.
  bool UpdateFromAccessList(IAccessList& list);
  // A child's first copy: name, checksum, every access that is not denied.
  std::unique_ptr<TSecurityList> CopyFor(TSecurityGroup& owner) const;

  // The stored form; states above 2 read as denied.
  TStoredSecurityList ToStored() const;
  static std::unique_ptr<TSecurityList> FromStored(TSecurityGroup& owner, const TStoredSecurityList& stored);

 private:
  // Removes the accesses not marked used; true when one was granted.
  bool Purge();
  void ClearUsed();
  void RebuildIndex();

  TSecurityGroup& owner_;
  std::string name_;
  int32_t checksum_ = 0;
  std::vector<std::unique_ptr<TAccess>> accesses_;
  std::vector<TDelegationRule> rules_;
  THashList index_;
  bool index_stale_ = true;
  bool merged_ = false;
  // The root's access list of this name, held while a child merges from it.
  IntfPtr<IAccessList> attached_;
};

}  // namespace kuv
