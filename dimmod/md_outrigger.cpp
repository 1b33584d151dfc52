#include "dimmod/md_outrigger.h"

#include "dimmod/md_object.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relations_list.h"
#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

TOutrigger::TOutrigger(TMDO* owner)
    : Owner(owner), Relations(std::make_unique<TMDORelationsList>(owner ? owner->Universe : nullptr, true)) {}

TOutrigger::~TOutrigger() {
  delete Materialized;
  Relations.reset();
}

bool TOutrigger::HasManySide() const {
  for (int i = 0; i < Relations->Count(); ++i)
    if (CardinalityRight(Relations->Item(i)) == "N") return true;
  return false;
}

std::string CardinalityRight(TCustomRelation& relation) {
  const std::string cardinality = relation.GetCardinality();
  return cardinality.size() >= 3 ? cardinality.substr(2, 1) : std::string();
}

TOutrigger* TOutriggerList::FindOutrigger(std::string_view fullName) const {
  return FindIf([&](const TOutrigger& outrigger) { return SameTextAscii(outrigger.FullName, fullName); });
}

}  // namespace kuv::MDModel
