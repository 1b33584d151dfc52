#pragma once
// TSecurityGroup: a user group of the tree under the root "root", stored as
// one signed, enciphered record under "GROUP=" + its path. It holds a
// security list per access list, data filters and its member groups.
//
// Path: the stored path when set (groups opened by path); otherwise the names
// of the ancestors and the group, joined by "\", so every path starts "root".
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/common/security/security_list.h"

namespace kuv {

class TSecurityGroupRoot;

class TSecurityGroup {
 public:
  // An empty, modified, unloaded group.
  TSecurityGroup(std::string name, TSecurityGroup* parent);
  // A group whose stored path and name are both the path.
  static std::unique_ptr<TSecurityGroup> CreateByPath(const std::string& path, TSecurityGroup* parent);
  virtual ~TSecurityGroup();
  TSecurityGroup(const TSecurityGroup&) = delete;
  TSecurityGroup& operator=(const TSecurityGroup&) = delete;

  // Merges the parent's lists into this group; the result of the last merge.
  virtual bool Check();
  // Reads the record once; a group without one is only marked loaded.
  virtual void Load();
  // Stores the group when modified; with recursive, then checks and saves
  // every member in order.
  virtual void Save(bool recursive);

  const std::string& Name() const { return name_; }
  std::string Path() const;
  TSecurityGroup* Parent() const { return parent_; }
  // Walks the parents; "Root group not found" when the top is not a root.
  TSecurityGroupRoot& Root();

  // Both load the group first; index from 0 to count - 1.
  int ListCount();
  TSecurityList& List(int index);
  // Ignoring ASCII letter case; -1 when absent.
  int IndexOfList(const std::string& name) const;
  // A new empty list of that name (the group changes).
  TSecurityList& AddList(const std::string& name);
  int MemberCount() const { return static_cast<int>(members_.size()); }
  TSecurityGroup& Member(int index);
  TSecurityGroup* MemberByName(const std::string& name) const;
  TSecurityGroup& AddMember(const std::string& name);
  int FilterCount() const { return static_cast<int>(filters_.size()); }
  TDataFilter& Filter(int index);
  int IndexOfFilter(const std::string& name) const;
  void AddFilter(TDataFilter filter);

  int32_t ChangeCounter() const { return change_counter_; }
  int32_t ParentCounter() const { return parent_counter_; }
  bool HasMembers() const { return has_members_; }
  bool Modified() const { return modified_; }
  bool Loaded() const { return loaded_; }
  bool ReadOnly() const { return read_only_; }

  // A change of this group: its counter grows when loaded; it needs saving.
  void MarkChanged();

 protected:
  virtual bool IsRoot() const { return false; }
  void SetReadOnly(bool readOnly) { read_only_ = readOnly; }
  // The security lists of the group, in order.
  std::vector<std::unique_ptr<TSecurityList>>& Lists() { return lists_; }

 private:
  std::string StorageKey() const { return "GROUP=" + Path(); }
  void ReadRecord(const std::string& bytes);
  bool NameMatches(const std::string& stored) const;
  void AddStoredChildren();
  std::string SignedRecord();
  void StoreRecord(const std::string& record);
  static void CheckIndex(int index, size_t count);

  std::string name_;
  std::string stored_path_;
  TSecurityGroup* parent_;
  std::vector<std::unique_ptr<TSecurityGroup>> members_;
  std::vector<std::unique_ptr<TSecurityList>> lists_;
  std::vector<TDataFilter> filters_;
  int32_t change_counter_ = 0;
  int32_t parent_counter_ = -1;
  bool has_members_ = false;
  bool modified_ = true;
  bool loaded_ = false;
  bool loading_ = false;
  bool read_only_ = false;
};

}  // namespace kuv
