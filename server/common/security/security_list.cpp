/*
 * Merges access states into a group's security list from the parent group's list or, for the root,
 * from an access list. Both merges mark with Used what they keep, and remove the unmarked accesses
 * only when nothing else changed. Find goes through an index of pointers to the accesses, rebuilt
 * on the first lookup after an addition or purge. A reported change marks the owning group, which
 * makes it due for saving.
 */
#include "server/common/security/security_list.h"

#include <optional>

#include "server/common/security/security_group.h"
#include "server/common/security/security_group_root.h"

namespace kuv {
namespace {

bool IsGrantedState(uint8_t state) { return state == TSecurityList::kGranted || state == TSecurityList::kPassedDown; }

// The new state of an access whose parent's state differs from it; an item
// the access list does not have changes nothing.
uint8_t DecideState(uint8_t parentState, uint8_t state, const std::optional<TAccessRec>& item) {
  if (!item) return state;
  // Must come before the parent's limits: a new key granted by default becomes granted here, and
  // under a passed-down parent the last step then lowers it to passed down.
  if (state == TSecurityList::kNew) state = item->Granted != 0 ? TSecurityList::kGranted : TSecurityList::kDenied;
  if (parentState == TSecurityList::kDenied) state = TSecurityList::kDenied;
  if (parentState == TSecurityList::kPassedDown && state == TSecurityList::kGranted) state = TSecurityList::kPassedDown;
  return state;
}

std::optional<TAccessRec> ItemOfKey(IAccessList* list, const std::string& key) {
  if (list == nullptr) return std::nullopt;
  IntfPtr<IAccessItem> item;
  list->ItemByKey(key.c_str(), item.Receive());
  if (!item) return std::nullopt;
  return AccessRecOf(*item);
}

}  // namespace

void TSecurityList::RebuildIndex() {
  index_.Clear();
  index_.SetCapacity(static_cast<int>(accesses_.size()));
  index_.SetDuplicates(THashDuplicates::Ignore);
  for (const auto& access : accesses_) index_.Add(access->Key, access.get());
  index_stale_ = false;
}

TAccess* TSecurityList::Find(const std::string& key) {
  if (index_stale_) RebuildIndex();
  void* data = nullptr;
  return index_.Find(key, data) ? static_cast<TAccess*>(data) : nullptr;
}

TAccess& TSecurityList::Add(const std::string& key, uint8_t state, uint8_t used) {
  accesses_.push_back(std::make_unique<TAccess>(TAccess{key, state, used}));
  index_stale_ = true;
  return *accesses_.back();
}

void TSecurityList::ClearUsed() {
  for (auto& access : accesses_) access->Used = 0;
}

// True only when a granted or passed-down access was removed; dropping denied or new ones is not
// reported. The index keeps raw pointers to the accesses, so it must be marked stale afterwards.
bool TSecurityList::Purge() {
  bool grantedRemoved = false;
  std::erase_if(accesses_, [&](const std::unique_ptr<TAccess>& access) {
    if (access->Used != 0) return false;
    grantedRemoved = grantedRemoved || IsGrantedState(access->State);
    return true;
  });
  index_stale_ = true;
  return grantedRemoved;
}

// Counts as changed only when a granted or passed-down state was altered or purged; keys that are
// new here do not count, whatever state they take.
bool TSecurityList::UpdateFromParent(TSecurityList& parent) {
  merged_ = true;
  ClearUsed();
  parent.attached_ = owner_.Root().AccessListByName(parent.name_);
  bool changed = false;
  for (const auto& p : parent.accesses_) {
    TAccess* a = Find(p->Key);
    if (a != nullptr) {
      if (a->State > kNew) a->State = kDenied;
      a->Used = 1;
    } else {
      a = &Add(p->Key, kNew, 1);
    }
    const std::optional<TAccessRec> item = ItemOfKey(parent.attached_.get(), p->Key);
    uint8_t oldState = kNew;
    if (p->State != a->State) {
      oldState = a->State;
      a->State = DecideState(p->State, a->State, item);
      if (IsGrantedState(oldState) && a->State != oldState) changed = true;
    }
    const uint8_t defaultState = item && item->Granted != 0 ? kGranted : kDenied;
    // Leaves to the purge an access that differs from the parent's yet sits at its default. With
    // the parent granted, the access denied and an item not granted by default, DecideState
    // returns denied, equal to both oldState and defaultState. When the two states agree, oldState
    // is still kNew and the access stays.
    if (a->State == defaultState && a->State == oldState) a->Used = 0;
  }
  parent.attached_.reset();
  if (!changed) changed = Purge();
  if (changed) owner_.MarkChanged();
  return changed;
}

bool TSecurityList::UpdateFromAccessList(IAccessList& list) {
  const int32_t checksum = list.Checksum();
  if (checksum == checksum_) return false;
  ClearUsed();
  bool changed = false;
  for (int32_t i = 0, n = list.Count(); i < n; ++i) {
    const std::string key = AccessRecAt(list, i).Key;
    if (TAccess* a = Find(key)) {
      a->Used = 1;
      if (a->State != kGranted) changed = true;
      a->State = kGranted;
    } else {
      Add(key, kGranted, 1);
      changed = true;
    }
  }
  if (!changed) changed = Purge();
  merged_ = true;
  if (changed) owner_.MarkChanged();
  // Set at the end, so a merge that throws is repeated by the next call.
  checksum_ = checksum;
  return changed;
}

std::unique_ptr<TSecurityList> TSecurityList::CopyFor(TSecurityGroup& owner) const {
  auto copy = std::make_unique<TSecurityList>(owner, name_);
  copy->checksum_ = checksum_;
  // Denied accesses are left out, and so are the delegation rules. A later UpdateFromParent adds
  // the missing keys as new.
  for (const auto& access : accesses_)
    if (access->State != kDenied) copy->Add(access->Key, access->State, 0);
  return copy;
}

TStoredSecurityList TSecurityList::ToStored() const {
  TStoredSecurityList stored{name_, checksum_, {}, {}};
  for (const auto& access : accesses_) stored.Accesses.push_back({access->State, access->Key});
  for (const TDelegationRule& rule : rules_) stored.Rules.push_back({rule.Pattern, rule.Text, rule.Kind});
  return stored;
}

std::unique_ptr<TSecurityList> TSecurityList::FromStored(TSecurityGroup& owner, const TStoredSecurityList& stored) {
  auto list = std::make_unique<TSecurityList>(owner, stored.Name);
  list->checksum_ = stored.Checksum;
  // A stored state above kPassedDown is read as denied. Used is not stored and starts at 0.
  for (const TStoredAccess& access : stored.Accesses)
    list->Add(access.Key, access.State > kPassedDown ? kDenied : access.State, 0);
  for (const TStoredRule& rule : stored.Rules) list->rules_.push_back({rule.Kind, rule.Pattern, rule.Text});
  return list;
}

}  // namespace kuv
