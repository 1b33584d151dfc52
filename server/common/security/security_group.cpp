/*
 * Keeps a tree of groups in memory and moves each one to and from its own signed record in the
 * root's storage. Loading goes one level at a time: reading a group creates its members as
 * unloaded shells, which read their own records when their lists are needed. A change only marks
 * the group modified; a save enciphers, signs and stores what is marked. A recursive save works
 * downwards, merging a parent's lists into each member before storing that member. The root must
 * have its keys and storage before records are read or written.
 */
#include "server/common/security/security_group.h"

#include "platform/core/exception.h"
#include "platform/core/stream.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/security/group_cipher.h"
#include "server/common/security/security_bytes.h"
#include "server/common/security/security_group_root.h"

namespace kuv {
namespace {

constexpr const char* kSaveRefused = "Saving of group not allowed";
constexpr const char* kSignFailed = "Could not save group. Security check failed (signature does not verify)";

// Clears a flag however the scope ends.
class TFlagGuard {
 public:
  explicit TFlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~TFlagGuard() { flag_ = false; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

 private:
  bool& flag_;
};

}  // namespace

TSecurityGroup::TSecurityGroup(std::string name, TSecurityGroup* parent) : name_(std::move(name)), parent_(parent) {}

TSecurityGroup::~TSecurityGroup() = default;

// The full path serves as both name and stored path. With the root as parent, a group opened as
// "root\a" without a stored path would compute "root\root\a" and look under the wrong key.
std::unique_ptr<TSecurityGroup> TSecurityGroup::CreateByPath(const std::string& path, TSecurityGroup* parent) {
  auto group = std::make_unique<TSecurityGroup>(path, parent);
  group->stored_path_ = path;
  return group;
}

std::string TSecurityGroup::Path() const {
  if (!stored_path_.empty()) return stored_path_;
  return parent_ != nullptr ? parent_->Path() + "\\" + name_ : name_;
}

TSecurityGroupRoot& TSecurityGroup::Root() {
  TSecurityGroup* top = this;
  while (top->parent_ != nullptr) top = top->parent_;
  // IsRoot is what makes the cast below valid, so a class that overrides it to return true must
  // derive from TSecurityGroupRoot.
  if (!top->IsRoot()) throw Exception("Root group not found");
  return static_cast<TSecurityGroupRoot&>(*top);
}

void TSecurityGroup::CheckIndex(int index, size_t count) {
  if (index < 0 || static_cast<size_t>(index) >= count)
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

int TSecurityGroup::ListCount() {
  Load();
  return static_cast<int>(lists_.size());
}

TSecurityList& TSecurityGroup::List(int index) {
  Load();
  CheckIndex(index, lists_.size());
  return *lists_[static_cast<size_t>(index)];
}

int TSecurityGroup::IndexOfList(const std::string& name) const {
  for (size_t i = 0; i < lists_.size(); ++i)
    if (SameTextAscii(lists_[i]->Name(), name)) return static_cast<int>(i);
  return -1;
}

// Neither loads the group first nor looks for a list of the same name; IndexOfList finds the
// earliest of equal names. The reference stays valid as more lists are added, because the vector
// holds pointers, but a later Load that finds a record discards the list.
TSecurityList& TSecurityGroup::AddList(const std::string& name) {
  lists_.push_back(std::make_unique<TSecurityList>(*this, name));
  MarkChanged();
  return *lists_.back();
}

TSecurityGroup& TSecurityGroup::Member(int index) {
  CheckIndex(index, members_.size());
  return *members_[static_cast<size_t>(index)];
}

TSecurityGroup* TSecurityGroup::MemberByName(const std::string& name) const {
  for (const auto& member : members_)
    if (SameTextAscii(member->name_, name)) return member.get();
  return nullptr;
}

TSecurityGroup& TSecurityGroup::AddMember(const std::string& name) {
  members_.push_back(std::make_unique<TSecurityGroup>(name, this));
  MarkChanged();
  return *members_.back();
}

TDataFilter& TSecurityGroup::Filter(int index) {
  CheckIndex(index, filters_.size());
  return filters_[static_cast<size_t>(index)];
}

int TSecurityGroup::IndexOfFilter(const std::string& name) const {
  for (size_t i = 0; i < filters_.size(); ++i)
    if (AnsiSameText(filters_[i].Name, name)) return static_cast<int>(i);
  return -1;
}

void TSecurityGroup::AddFilter(TDataFilter filter) {
  filters_.push_back(std::move(filter));
  MarkChanged();
}

void TSecurityGroup::MarkChanged() {
  if (loaded_) ++change_counter_;
  modified_ = true;
}

void TSecurityGroup::Load() {
  if (loaded_ || loading_) return;
  TCustomStorage* storage = Root().Storage();
  // Without a storage the group stays unloaded, so it can still be read once one is bound.
  if (storage == nullptr) return;
  std::unique_ptr<TStream> stream = storage->OpenStream(StorageKey(), TCustomStorage::kModeRead, nullptr);
  const std::string bytes = stream ? (stream->SetPosition(0), ReadRest(*stream)) : std::string();
  // No stream and an empty one both mean there is no record. What was added in memory is kept and
  // modified_ is left alone, so a new group stays due for its first save.
  if (bytes.empty()) {
    loaded_ = true;
    return;
  }
  TFlagGuard loading(loading_);
  // A record replaces whatever was added before the load. If ReadRecord throws, the group stays
  // empty and unloaded, and the next call tries again.
  members_.clear();
  lists_.clear();
  filters_.clear();
  ReadRecord(bytes);
  AddStoredChildren();
  modified_ = false;
  loaded_ = true;
}

void TSecurityGroup::ReadRecord(const std::string& bytes) {
  TSecurityGroupRoot& root = Root();
  const TGroupRecord record = ReadGroupRecord(bytes);
  // The signature covers the enciphered body, so it is checked before that body is deciphered or
  // parsed. Lists, filters and members are filled in only after the name check as well.
  if (!ElGamalVerify(root.PublicKey(), Sha1Text(record.Body), record.Signature)) throw Exception(kGroupLoadError);
  const TGroupBody body = ReadGroupBody(TGroupCipher(GroupPassword(root.PublicKey())).Decipher(record.Body));
  if (!NameMatches(body.Name))
    throw Exception(std::string("Erro de segurança: o nome do grupo de usuários foi alterado."_w));
  change_counter_ = body.ChangeCounter;
  parent_counter_ = body.ParentCounter;
  for (const TStoredSecurityList& list : body.Lists) lists_.push_back(TSecurityList::FromStored(*this, list));
  filters_.clear();
  for (const TStoredDataFilter& filter : body.Filters) filters_.push_back({filter.Name, filter.Text1, filter.Text2});
  for (const TStoredMember& stored : body.Members) {
    members_.push_back(std::make_unique<TSecurityGroup>(stored.Name, this));
    members_.back()->has_members_ = stored.HasMembers;
  }
}

// A group opened by path accepts its path or the path's last part (the name
// it has when stored as a member); a member accepts its name or its path.
// A record copied under another group's key therefore fails.
bool TSecurityGroup::NameMatches(const std::string& stored) const {
  const std::string path = Path();
  if (stored == path) return true;
  if (stored_path_.empty()) return stored == name_;
  // For the path "root\a\b" the last part is "b", the name SignedRecord writes when the group is
  // saved as a member of "root\a".
  const size_t slash = path.rfind('\\');
  return slash != std::string::npos && stored == path.substr(slash + 1);
}

void TSecurityGroup::AddStoredChildren() {
  // For the group "root\a" the prefix is "GROUP=root\a\". The key "GROUP=root\a\b" leaves "b" and
  // gives a member; "GROUP=root\a\b\c" leaves "b\c", which lies below b and is skipped.
  const std::string prefix = StorageKey() + "\\";
  for (const std::string& key : Root().StoredGroups()) {
    if (!key.starts_with(prefix)) continue;
    const std::string rest = key.substr(prefix.size());
    if (rest.empty() || rest.find('\\') != std::string::npos || MemberByName(rest) != nullptr) continue;
    members_.push_back(std::make_unique<TSecurityGroup>(rest, this));
    members_.back()->has_members_ = true;
  }
}

bool TSecurityGroup::Check() {
  if (parent_ == nullptr) return false;
  Load();
  // Holds the result for the parent's last list alone. A change in an earlier list is not lost,
  // because the copy branch and UpdateFromParent have already marked the group. With no parent
  // lists the result is false.
  bool last = false;
  for (int i = 0, n = parent_->ListCount(); i < n; ++i) {
    TSecurityList& theirs = parent_->List(i);
    const int mine = IndexOfList(theirs.Name());
    if (mine < 0) {
      lists_.push_back(theirs.CopyFor(*this));
      MarkChanged();
      last = true;
    } else {
      last = lists_[static_cast<size_t>(mine)]->UpdateFromParent(theirs);
    }
  }
  parent_counter_ = parent_->change_counter_;
  if (last) MarkChanged();
  return last;
}

std::string TSecurityGroup::SignedRecord() {
  TSecurityGroupRoot& root = Root();
  TGroupBody body;
  body.Name = name_;
  body.ChangeCounter = change_counter_;
  body.ParentCounter = parent_counter_;
  for (const auto& list : lists_) body.Lists.push_back(list->ToStored());
  for (const TDataFilter& filter : filters_) body.Filters.push_back({filter.Name, filter.Text1, filter.Text2});
  // An unloaded member may have stored members this object has not seen, so its earlier flag is
  // carried over; for a loaded one the actual list decides.
  for (const auto& member : members_) body.Members.push_back({member->name_, !member->members_.empty() || (!member->loaded_ && member->has_members_)});
  TGroupRecord record;
  record.Body = TGroupCipher(GroupPassword(root.PublicKey())).Encipher(WriteGroupBody(body));
  const std::string digest = Sha1Text(record.Body);
  for (int i = 0; i < TSecurityGroupRoot::kSignTries; ++i)
    if (ElGamalSign(root.PublicKey(), root.PrivateKey(), digest, record.Signature)) return WriteGroupRecord(record);
  throw Exception(kSignFailed);
}

void TSecurityGroup::StoreRecord(const std::string& record) {
  std::unique_ptr<TStream> stream = Root().Storage()->OpenStream(StorageKey(), TCustomStorage::kModeWrite, nullptr);
  if (!stream) throw Exception(kSaveRefused);
  try {
    stream->WriteBuffer(record.data(), static_cast<int64_t>(record.size()));
  } catch (...) {
    if (auto* storageStream = dynamic_cast<TCustomStorageStream*>(stream.get())) storageStream->Cancel();
    throw;
  }
}

void TSecurityGroup::Save(bool recursive) {
  if (Root().Storage() == nullptr || read_only_) throw Exception(kSaveRefused);
  // Set before the members are visited: their Check calls ListCount on this group, and a Load
  // there could clear members_ while the loop below walks it.
  loaded_ = true;
  if (modified_) {
    // Signed before the stream opens: a record that cannot be signed stores nothing.
    StoreRecord(SignedRecord());
    // Cleared only after the store succeeded, so a failed save can be repeated.
    modified_ = false;
  }
  if (!recursive) return;
  for (auto& member : members_) {
    // Check loads the member first. Without it, an unloaded shell, which starts out modified,
    // would be saved empty over its stored record.
    member->Check();
    member->Save(true);
  }
}

}  // namespace kuv
