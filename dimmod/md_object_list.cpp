/*
 * Keeps objects in insertion order, with two case-insensitive hash indexes beside them: one for
 * full names and aliases, one for keys. AddMDO fills all three and hooks a destroy notifier on the
 * object. Delete, Clear and ObjectDestroyed take objects out again, whether the list or other code
 * destroys them. A completed change ends in Changed, which calls OnChange unless update_count_ is
 * raised.
 */
#include "dimmod/md_object_list.h"

#include <algorithm>

#include "dimmod/md_destroy_notifier.h"
#include "dimmod/md_item_list.h"
#include "dimmod/md_object.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {

namespace {

constexpr int kObjectIndexBuckets = 1000;

TMDO* Found(const THashList& index, std::string_view name) {
  // A reserved alias key is found with null data, so it gives null just as an unknown name does.
  void* data = nullptr;
  return index.Find(name, data) ? static_cast<TMDO*>(data) : nullptr;
}

}  // namespace

TMDOList::TMDOList(bool ownsItems) : by_name_(kObjectIndexBuckets), by_key_(kObjectIndexBuckets), owns_(ownsItems) {
  by_name_.SetCompareMode(THashCompare::IgnoreCase);
  by_key_.SetCompareMode(THashCompare::IgnoreCase);
}

TMDOList::~TMDOList() {
  // Dropped first so that Clear does not call a handler with a list under destruction.
  OnChange = nullptr;
  Clear();
}

void TMDOList::Changed() {
  if (update_count_ == 0 && OnChange) OnChange(*this);
}

void TMDOList::AddMDO(TMDO* object) {
  // A key already taken refuses the object before its name is registered,
  // so that no name is left answering an object the list does not hold.
  if (by_key_.Contains(object->Key)) throw Exception("Duplicated item: " + object->Key);
  // A full name already in use passes to the new object if it equals the short name or the short
  // name is registered too; otherwise the earlier holder keeps it.
  if (!by_name_.Contains(object->FullName)) {
    by_name_.Add(object->FullName, object);
  } else if (object->FullName == object->Name || by_name_.Contains(object->Name)) {
    by_name_.Remove(object->FullName);
    by_name_.Add(object->FullName, object);
  }
  by_key_.Add(object->Key, object);
  items_.push_back(object);
  object->DestroyNotifiers->AddDestroyNotifier(&TMDOList::ObjectDestroyed, this);
  for (const std::string& alias : object->Aliases) {
    TMDO* taken = Found(by_name_, alias);
    if (!by_name_.Contains(alias))
      by_name_.Add(alias, object);
    else if (taken != object)
      throw Exception(std::string("Colisão de nomes detectada. O alias "_w) + alias +
                      std::string(" já está sendo usado pela classe "_w) + (taken ? taken->Key : std::string()));
    // With Name and FullName both Date, alias Day reserves Day$Day; with FullName Sales.Date it
    // reserves Day$Date.
    const std::string& second = SameTextAscii(object->Name, object->FullName) ? alias : object->Name;
    by_key_.Add(alias + "$" + second, nullptr);
  }
  Changed();
}

// Entries go only if they still answer this object, since AddMDO may have passed its full name to
// a later one.
void TMDOList::Unregister(TMDO* object) {
  // Every name that answers this object goes, aliases included, so that no
  // lookup answers a freed object.
  if (Found(by_name_, object->FullName) == object) by_name_.Remove(object->FullName);
  if (Found(by_key_, object->Key) == object) by_key_.Remove(object->Key);
  for (const std::string& alias : object->Aliases)
    if (Found(by_name_, alias) == object) by_name_.Remove(alias);
  object->DestroyNotifiers->RemoveDestroyNotifier(&TMDOList::ObjectDestroyed, this);
}

// Unregister still reads the object's names, key and aliases, so the notification must come while
// those members are alive.
void TMDOList::ObjectDestroyed(void* list, void* object) {
  auto& self = *static_cast<TMDOList*>(list);
  auto* mdo = static_cast<TMDO*>(object);
  auto found = std::find(self.items_.begin(), self.items_.end(), mdo);
  if (found == self.items_.end()) return;
  self.Unregister(mdo);
  self.items_.erase(found);
  self.Changed();
}

void TMDOList::Delete(int index) {
  TMDO* object = items_[CheckedIndex(index, Count())];
  // Also takes the destroy notifier off, so the delete below does not call back into
  // ObjectDestroyed.
  Unregister(object);
  items_.erase(items_.begin() + index);
  if (owns_) delete object;
  Changed();
}

void TMDOList::Clear() {
  ++update_count_;
  by_name_.Clear();
  by_key_.Clear();
  // The list is emptied before the first delete, so code reached from a destructor finds no entry
  // for a freed object.
  std::vector<TMDO*> items = std::move(items_);
  items_.clear();
  for (TMDO* object : items) {
    object->DestroyNotifiers->RemoveDestroyNotifier(&TMDOList::ObjectDestroyed, this);
    if (owns_) delete object;
  }
  --update_count_;
  Changed();
}

TMDO& TMDOList::GetItem(int index) const { return *items_[CheckedIndex(index, Count())]; }

TMDO* TMDOList::FindByAlias(std::string_view name) const { return Found(by_name_, name); }

TMDO& TMDOList::ByAlias(std::string_view name) const {
  TMDO* object = FindByAlias(name);
  if (!object) throw Exception("MDO Alias " + std::string(name) + " not found");
  return *object;
}

// Short names have no index of their own, so this scans; among namesakes the first added wins.
TMDO* TMDOList::FindByName(std::string_view name) const {
  for (TMDO* object : items_)
    if (SameTextAscii(object->Name, name)) return object;
  return nullptr;
}

TMDO& TMDOList::ByName(std::string_view name) const {
  TMDO* object = FindByName(name);
  if (!object) throw Exception("MDO " + std::string(name) + " not found");
  return *object;
}

TMDO* TMDOList::FindByKey(std::string_view key) const { return Found(by_key_, key); }

TMDO& TMDOList::ByKey(std::string_view key) const {
  TMDO* object = FindByKey(key);
  if (!object) throw Exception("MDO " + std::string(key) + " not found");
  return *object;
}

}  // namespace kuv::MDModel
