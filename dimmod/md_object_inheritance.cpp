// The inheritance of relations: an object receives a copy of each relation
// of its parent (and of its parent's parent ...) to an object it does not
// relate to itself.
#include <unordered_set>

#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_universe.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {

namespace {

constexpr int kMaxInheritanceDepth = 100;

bool EndsOn(TMDORelation& relation, std::string_view key) {
  return SameTextAscii(relation.LeftEnd().ObjectKey, key) || SameTextAscii(relation.RightEnd().ObjectKey, key);
}

}  // namespace

// Flags the relations whose two ends are parent and child. Both ends are loaded before ParentName
// is read; if either is absent from the universe, the flag becomes false.
void MarkInheritanceRelations(TMDO& object) {
  TMDOList& objects = *object.Universe->Objects;
  for (int i = 0; i < object.Relations->Count(); ++i) {
    TMDORelation& relation = object.Relations->Item(i);
    TMDO* left = objects.FindByKey(relation.LeftEnd().ObjectKey);
    TMDO* right = objects.FindByKey(relation.RightEnd().ObjectKey);
    if (left) left->LoadIfNeeded();
    if (right) right->LoadIfNeeded();
    relation.Inherited = left && right &&
                         (SameTextAscii(left->ParentName, right->FullName) ||
                          SameTextAscii(right->ParentName, left->FullName));
  }
}

void TMDO::ResolveInheritance() {
  LoadIfNeeded();
  if (ParentName.empty() || InheritanceResolved) return;
  // Set before the walk: in a cycle A, B, A the nested ResolveInheritance returns at once, and the
  // depth count in InheritFrom ends the walk.
  InheritanceResolved = true;
  InheritFrom(ParentName, 0);
}

void TMDO::InheritFrom(std::string parentName, int depth) {
  if (parentName.find('$') == std::string::npos) parentName = Universe->Objects->ByAlias(parentName).Key;
  // Depth starts at 0, so 101 ancestors pass and the next one raises.
  if (depth > kMaxInheritanceDepth)
    throw Exception(std::string("Referência circular detectada na herança de "_w) + parentName);
  TMDO& parent = Universe->Objects->ByKey(parentName);
  parent.LoadIfNeeded();
  MarkInheritanceRelations(parent);
  // The parent completes its own list first, then farther ancestors are copied, so their copies
  // already count as declared in the loop below.
  parent.ResolveInheritance();
  if (!parent.ParentName.empty()) InheritFrom(parent.ParentName, depth + 1);
  std::unordered_set<const TMDORelation*> copied;
  // Fixed up front because a relation of the parent to itself appends its copy to this very list.
  const int parent_count = parent.Relations->Count();
  for (int i = 0; i < parent_count; ++i) {
    TMDORelation& relation = parent.Relations->Item(i);
    // Copying the link between parent and child would relate the child to itself.
    if (relation.Inherited) continue;
    const bool parent_left = SameTextAscii(relation.LeftEnd().ObjectKey, parent.Key);
    const std::string other = parent_left ? relation.RightEnd().ObjectKey : relation.LeftEnd().ObjectKey;
    bool declared = false;
    // Copies made in this pass do not count as declared, so two relations of the parent to the
    // same object are both inherited.
    for (int j = 0; j < Relations->Count() && !declared; ++j)
      declared = !copied.count(&Relations->Item(j)) && EndsOn(Relations->Item(j), other);
    if (declared) continue;
    TMDORelation& copy = Universe->Relations->AddRelation();
    copy.Assign(relation);
    (parent_left ? copy.LeftEnd() : copy.RightEnd()).ObjectKey = Key;
    Relations->Append(&copy);
    copied.insert(&copy);
    if (TMDO* target = Universe->Objects->FindByKey(other)) target->Relations->Append(&copy);
  }
}

}  // namespace kuv::MDModel
