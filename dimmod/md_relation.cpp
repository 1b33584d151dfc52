/*
 * Builds, copies, reverses and identifies relations, and infers a missing cardinality. The base
 * class handles its ends through virtual calls, so the same code serves plain ends and object
 * ends. TMDORelation adds object keys and attribute names, from which GetCardinality looks up both
 * objects in the universe. It stores what it infers, so later changes to the ends do not alter the
 * result.
 */
#include "dimmod/md_relation.h"

#include "dimmod/md_attribute.h"
#include "dimmod/md_condition.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_universe.h"

namespace kuv::MDModel {

namespace {

// An empty value still gets its comma, so each value keeps its place: "a", "" and "b" give "a,,b".
std::string Joined(std::initializer_list<std::string_view> values) {
  std::string out;
  bool first = true;
  for (std::string_view value : values) {
    if (!first) out += ',';
    out += value;
    first = false;
  }
  return out;
}

// The side character of an end between two objects.
char SideOf(TMDO& object, const std::string& attributeName, bool bothFacts) {
  if (!bothFacts) return object.GetMDOType() == mtDim ? '1' : 'N';
  const TMDOLevel& level = object.GetAttributes().AttributeByName(attributeName).GetLevel();
  // Compared by address: the attribute's level must be the very object MainLevel points to.
  return &level == object.MainLevel ? '1' : 'N';
}

}  // namespace

void TRelationField::Assign(const TRelationField& source) {
  Field = source.Field;
  Table = source.Table;
  EndKind = source.EndKind;
}

// Relation is not copied: an end keeps pointing to the relation it was made for.
void TMDORelationField::Assign(const TRelationField& source) {
  TRelationField::Assign(source);
  const auto* end = dynamic_cast<const TMDORelationField*>(&source);
  ObjectKey = end ? end->ObjectKey : std::string();
  AttributeName = end ? end->AttributeName : std::string();
  Name = end ? end->Name : std::string();
}

TCustomRelation::TCustomRelation() : Conditions(std::make_unique<TMDConditionList>()) {}

// Defined here, where TMDConditionList is a complete type, as unique_ptr needs to delete it.
TCustomRelation::~TCustomRelation() = default;

void TCustomRelation::MakeEnds() {
  Left = NewField();
  Right = NewField();
}

std::unique_ptr<TRelationField> TCustomRelation::NewField() { return std::make_unique<TRelationField>(); }

std::string TCustomRelation::BaseIdentifyingText(const std::string& cardinality) const {
  return Joined({Left->Table, Left->Field, Right->Table, Right->Field, std::to_string(Group),
                 std::to_string(GroupIndex), Connector, cardinality, Operator, std::to_string(Forced)});
}

std::string TCustomRelation::IdentifyingText() { return BaseIdentifyingText(GetCardinality()); }

void TCustomRelation::Assign(TCustomRelation& source) {
  if (&source == this) return;
  Group = source.Group;
  GroupIndex = source.GroupIndex;
  Left->Assign(*source.Left);
  Right->Assign(*source.Right);
  Connector = source.Connector;
  Cardinality = source.Cardinality;
  Forced = source.Forced;
  Declared = source.Declared;
  ObjectType = source.ObjectType;
  Grouped = source.Grouped;
}

void TCustomRelation::Reverse() {
  std::swap(Left, Right);
  // "1-N" becomes "N-1". An empty text stays empty, so an object relation can still infer it from
  // the swapped ends.
  if (Cardinality.size() >= 3) Cardinality = std::string{Cardinality[2], '-', Cardinality[0]};
}

TMDORelation::TMDORelation(TMDORelationsList* list)
    : OwnerList(list), Universe(list ? list->Universe : nullptr) {
  // The TRelation constructor has already made plain ends, as this class's NewField was not yet in
  // force there. Making them again gives the TMDORelationField ends that LeftEnd and RightEnd cast
  // to without a check.
  MakeEnds();
}

std::unique_ptr<TRelationField> TMDORelation::NewField() { return std::make_unique<TMDORelationField>(this); }

std::string TMDORelation::GetCardinality() {
  const TMDORelationField& left = LeftEnd();
  const TMDORelationField& right = RightEnd();
  if (!Cardinality.empty() || left.ObjectKey.empty() || right.ObjectKey.empty() || !Universe) return Cardinality;
  TMDO& a = Universe->Objects->ByKey(left.ObjectKey);
  TMDO& b = Universe->Objects->ByKey(right.ObjectKey);
  const bool facts = a.GetMDOType() == mtFact && b.GetMDOType() == mtFact;
  // A fact on the left and a dimension on the right give "N-1".
  Cardinality = std::string{SideOf(a, left.AttributeName, facts), '-', SideOf(b, right.AttributeName, facts)};
  return Cardinality;
}

std::string TMDORelation::IdentifyingText() {
  const TMDORelationField& left = LeftEnd();
  const TMDORelationField& right = RightEnd();
  // Takes the stored cardinality, not GetCardinality(), so asking for the text looks up no objects
  // and stores nothing.
  return BaseIdentifyingText(Cardinality) + "," +
         Joined({left.ObjectKey, left.Name, right.ObjectKey, right.Name});
}

void TMDORelation::Assign(TCustomRelation& source) {
  if (&source == this) return;
  TCustomRelation::Assign(source);
  auto* relation = dynamic_cast<TMDORelation*>(&source);
  if (!relation) return;
  Temporary = relation->Temporary;
  Transient = relation->Transient;
  OwnerLink = relation->OwnerLink;
  Inherited = relation->Inherited;
  OwnerName = relation->OwnerName;
  Operator = relation->Operator;
  // The base call copied the stored text, which may be empty; here the source infers it first if
  // it can.
  Cardinality = relation->GetCardinality();
  Conditions->Assign(relation->Conditions.get());
}

}  // namespace kuv::MDModel
