/*
 * Keeps an outrigger and the object it materializes from outliving each other's pointers: a
 * destroy notifier clears the outrigger's side, and the destructor clears the object's.
 */
#include "dimmod/md_outrigger.h"

#include "dimmod/md_destroy_notifier.h"
#include "dimmod/md_object.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relations_list.h"
#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

TOutrigger::TOutrigger(TMDO* owner)
    : Owner(owner), Relations(std::make_unique<TMDORelationsList>(owner ? owner->Universe : nullptr, true)) {}

namespace {

void ForgetMaterialized(void* outrigger, void*) { static_cast<TOutrigger*>(outrigger)->Materialized = nullptr; }

}  // namespace

// The materialized object belongs to the universe's object list: the
// outrigger lets go of it instead of freeing it a second time.
TOutrigger::~TOutrigger() {
  if (Materialized) {
    // The notifier carries this address, so it has to come off before the outrigger dies;
    // otherwise the object's later destruction would write into freed memory.
    Materialized->DestroyNotifiers->RemoveDestroyNotifier(&ForgetMaterialized, this);
    if (Materialized->Outrigger == this) Materialized->Outrigger = nullptr;
  }
  Relations.reset();
}

TMDO* TOutrigger::GetObject() {
  if (!Materialized) {
    Materialized = &Owner->MaterializeOutrigger(*this);
    Materialized->DestroyNotifiers->AddDestroyNotifier(&ForgetMaterialized, this);
  }
  return Materialized;
}

bool TOutrigger::HasManySide() const {
  for (int i = 0; i < Relations->Count(); ++i)
    if (CardinalityRight(Relations->Item(i)) == "N") return true;
  return false;
}

std::string CardinalityRight(TCustomRelation& relation) {
  const std::string cardinality = relation.GetCardinality();
  // The third character is the right side: "1-N" gives "N". A text shorter than three characters
  // gives an empty string, which HasManySide does not count as many.
  return cardinality.size() >= 3 ? cardinality.substr(2, 1) : std::string();
}

TOutrigger* TOutriggerList::FindOutrigger(std::string_view fullName) const {
  return FindIf([&](const TOutrigger& outrigger) { return SameTextAscii(outrigger.FullName, fullName); });
}

}  // namespace kuv::MDModel
