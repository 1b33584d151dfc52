/*
 * Keeps an ordered vector of item pointers and sends each arrival and departure through Notify,
 * which alone decides whether an item is freed, referenced or released. Insert, Delete and Extract
 * change the vector first and notify afterwards, so code run by an item's destructor already sees
 * the list without that item. The list's own reference count starts at zero and is separate from
 * the references it holds on its items.
 */
#include "reports/model/interfaced_object_list.h"

#include "platform/core/exception.h"
#include "reports/model/persistent_interfaced_object.h"

namespace kuv::Reports {

void RaiseListIndexError(int index) {
  throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

TInterfacedObjectList::~TInterfacedObjectList() {
  // Notify is this class's own here: the derived parts are gone.
  while (!items_.empty()) Delete(Count() - 1);
}

int32_t TInterfacedObjectList::QueryInterface(const TGUID& iid, void** obj) {
  if (iid != IID_IInterface) {
    *obj = nullptr;
    return E_NOINTERFACE;
  }
  *obj = static_cast<IInterface*>(this);
  AddRef();
  return S_OK;
}

int32_t TInterfacedObjectList::AddRef() { return ++refCount_; }

int32_t TInterfacedObjectList::Release() {
  // The new count is kept in a local because no member may be read after delete this.
  const int32_t count = --refCount_;
  if (count == 0 && refCounted_) delete this;
  return count;
}

TPersistent* TInterfacedObjectList::Items(int index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  return items_[static_cast<size_t>(index)];
}

int TInterfacedObjectList::Add(TPersistent* item) {
  Insert(Count(), item);
  return Count() - 1;
}

void TInterfacedObjectList::Insert(int index, TPersistent* item) {
  // An index equal to Count() is allowed and appends: with 3 items, 0 to 3 pass and 4 raises
  // before anything changes.
  if (index < 0 || index > Count()) RaiseListIndexError(index);
  items_.insert(items_.begin() + index, item);
  Notify(item, TListNotification::lnAdded);
}

void TInterfacedObjectList::Delete(int index) {
  // Items checks the range, so a bad index raises while the vector is still untouched.
  TPersistent* item = Items(index);
  items_.erase(items_.begin() + index);
  Notify(item, TListNotification::lnDeleted);
}

TPersistent* TInterfacedObjectList::Extract(TPersistent* item) {
  const int index = IndexOf(item);
  if (index < 0) return nullptr;
  items_.erase(items_.begin() + index);
  Notify(item, TListNotification::lnExtracted);
  return item;
}

int TInterfacedObjectList::Remove(TPersistent* item) {
  const int index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

int TInterfacedObjectList::IndexOf(const TPersistent* item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i] == item) return static_cast<int>(i);
  return -1;
}

void TInterfacedObjectList::Clear() {
  while (!items_.empty()) Delete(Count() - 1);
}

void TInterfacedObjectList::Free() {
  if (refCount_.load() != 0) throw Exception(StillReferencedMessage(ClassName()));
  delete this;
}

void TInterfacedObjectList::Notify(TPersistent* item, TListNotification action) {
  // A null pointer may sit in the list and takes up an index, but has nothing to free or release.
  if (!item) return;
  // A counted item frees itself with its last reference: an owning list
  // owns it by holding one, else the first reference a caller took and
  // dropped would free it under the list.
  if (ownsObjects_) {
    const auto* counted = dynamic_cast<const TPersistentInterfacedObject*>(item);
    if (!(counted && counted->RefCounted())) {
      if (action == TListNotification::lnDeleted) delete item;
      return;
    }
  }
  // Items of a list that does not own, and counted items of one that does, get here. An item
  // without IInterface is merely stored.
  auto* intf = dynamic_cast<IInterface*>(item);
  if (!intf) return;
  if (action == TListNotification::lnAdded)
    intf->AddRef();
  else
    intf->Release();
}

}  // namespace kuv::Reports
