/*
 * Keeps ordered lists of pointers to relations and settles when a relation is freed. Object
 * relations leave through Delete, Replace or Clear, which take the pointer out of the list and
 * then hand it to Release; Remove looks up the index and goes through Delete. Table relations stay
 * until the destructor, which frees them when the list owns them. Index arguments pass through
 * CheckedIndex before the vector is touched.
 */
#include "dimmod/md_relations_list.h"

#include <algorithm>

#include "dimmod/md_assertion.h"
#include "dimmod/md_item_list.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relation_rules.h"

namespace kuv::MDModel {

namespace {

constexpr int kRelationListAssertionLine = 17800;

TMDORelation* ObjectRelation(TCustomRelation* relation) {
  auto* mdo = dynamic_cast<TMDORelation*>(relation);
  // A null pointer fails the cast as well, so it ends in the same assertion.
  if (!mdo) RaiseAssertion("dimmod\\MDOCore", kRelationListAssertionLine);
  return mdo;
}

}  // namespace

TMDORelationsList::TMDORelationsList(TMDUniverse* universe, bool ownsItems, TMDO* owner)
    : Universe(universe), Owner(owner), owns_(ownsItems) {}

TMDORelationsList::~TMDORelationsList() { Clear(); }

void TMDORelationsList::Release(TMDORelation* relation) {
  // An owning list frees whatever leaves it. A list that doesn't own frees just the temporaries
  // claimed for it, so one claimed by another list is left for that list.
  if (owns_ || (relation->Temporary && relation->OwnerList == this)) delete relation;
}

TMDORelation& TMDORelationsList::AddRelation() {
  auto* relation = new TMDORelation(this);
  items_.push_back(relation);
  return *relation;
}

void TMDORelationsList::Append(TCustomRelation* relation) { items_.push_back(ObjectRelation(relation)); }

void TMDORelationsList::AppendOwned(TMDORelation* relation, bool claim) {
  items_.push_back(relation);
  if (claim) relation->OwnerList = this;
}

void TMDORelationsList::Replace(int index, TMDORelation* relation) {
  TMDORelation*& slot = items_[CheckedIndex(index, Count())];
  TMDORelation* old = slot;
  slot = relation;
  // Putting a relation back in its own slot must not release it, or the slot would point to freed
  // memory.
  if (old != relation) Release(old);
}

void TMDORelationsList::Delete(int index) {
  TMDORelation* relation = items_[CheckedIndex(index, Count())];
  items_.erase(items_.begin() + index);
  Release(relation);
}

bool TMDORelationsList::Remove(TCustomRelation* relation) {
  // The search goes by address, not by content.
  const int index = IndexOf(ObjectRelation(relation));
  if (index < 0) return false;
  Delete(index);
  return true;
}

void TMDORelationsList::Clear() {
  // The pointers move to a local vector first, so the list is already empty while its relations
  // are being destroyed.
  std::vector<TMDORelation*> items = std::move(items_);
  items_.clear();
  for (TMDORelation* relation : items) Release(relation);
}

TMDORelation& TMDORelationsList::Item(int index) const { return *items_[CheckedIndex(index, Count())]; }

int TMDORelationsList::IndexOf(const TMDORelation* relation) const {
  auto found = std::find(items_.begin(), items_.end(), relation);
  return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

int TMDORelationsList::IndexOfSame(TMDORelation& relation) const {
  // The first match wins; IndexOfEqual walks the same way but asks RelationEquals.
  for (int i = 0; i < Count(); ++i)
    if (SameRelation(*items_[i], relation)) return i;
  return -1;
}

void TMDORelationsList::Sort(const std::function<bool(TMDORelation& a, TMDORelation& b)>& less) {
  std::stable_sort(items_.begin(), items_.end(), [&](TMDORelation* a, TMDORelation* b) { return less(*a, *b); });
}

int TMDORelationsList::IndexOfEqual(TMDORelation& relation) const {
  for (int i = 0; i < Count(); ++i)
    if (RelationEquals(*items_[i], relation)) return i;
  return -1;
}

TTableRelationsList::~TTableRelationsList() {
  if (owns_)
    for (TRelation* relation : items_) delete relation;
}

TRelation& TTableRelationsList::AddNewRelation() {
  auto* relation = new TRelation();
  items_.push_back(relation);
  return *relation;
}

int TTableRelationsList::AppendTableRelation(TRelation* relation) {
  items_.push_back(relation);
  return Count() - 1;
}

bool TTableRelationsList::Holds(const TRelation* relation) const {
  return std::find(items_.begin(), items_.end(), relation) != items_.end();
}

TRelation& TTableRelationsList::TableRelationAt(int index) const { return *items_[CheckedIndex(index, Count())]; }

}  // namespace kuv::MDModel
