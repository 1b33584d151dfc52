/*
 * Compares relations and answers questions about one side of them, seen from a table or from an
 * object key. The comparisons build on each other, from field and table through object keys up to
 * the whole relation with its conditions. The side questions share one way of choosing an end and
 * differ in what they read from it and in what they give when neither end is at the place. Plain
 * table ends take part as well and count as having an empty object key and attribute. No state is
 * kept between calls.
 */
#include "dimmod/md_relation_rules.h"

#include "dimmod/md_condition.h"
#include "dimmod/md_relation.h"
#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

namespace {

// Lives as long as the program because KeyOf and AttributeOf return references to it.
const std::string kNone;

// A plain table end has no object key and yields kNone, so two such ends agree here and are told
// apart by table and field.
const std::string& KeyOf(const TRelationField& end) {
  const auto* object_end = dynamic_cast<const TMDORelationField*>(&end);
  return object_end ? object_end->ObjectKey : kNone;
}

const std::string& AttributeOf(const TRelationField& end) {
  const auto* object_end = dynamic_cast<const TMDORelationField*>(&end);
  return object_end ? object_end->AttributeName : kNone;
}

// Lets callers pass "cli" for "cli$cli"; a key that has "$" is taken as it is.
std::string FullKey(std::string_view key) {
  return key.find('$') == std::string_view::npos ? std::string(key) + "$" + std::string(key) : std::string(key);
}

bool AtTable(const TRelationField& end, std::string_view table) { return SameTextAscii(end.Table, table); }
bool AtKey(const TRelationField& end, std::string_view key) { return SameTextAscii(KeyOf(end), key); }

// The end chosen by the side rules: with own the end at the place (the right
// end when both are, the left when none is); without own the other end (the
// right end when the left is at the place, else the left).
template <class At>
const TRelationField& Chosen(const TCustomRelation& relation, bool own, At at) {
  if (own) return at(*relation.Right) ? *relation.Right : *relation.Left;
  return at(*relation.Left) ? *relation.Right : *relation.Left;
}

// In "1-N" the left side is at index 0 and the right at index 2. A shorter or empty text gives an
// empty result.
std::string SideCharacter(const std::string& cardinality, bool left) {
  const size_t at = left ? 0 : 2;
  return at < cardinality.size() ? cardinality.substr(at, 1) : std::string();
}

}  // namespace

bool EndsEqual(const TRelationField& a, const TRelationField& b) {
  return SameTextAscii(a.Field, b.Field) && SameTextAscii(a.Table, b.Table);
}

bool ObjectEndsEqual(const TRelationField& a, const TRelationField& b) {
  return SameTextAscii(KeyOf(a), KeyOf(b)) && SameTextAscii(AttributeOf(a), AttributeOf(b)) && EndsEqual(a, b);
}

// The parameters are not const because GetCardinality may infer a missing cardinality and store it
// in the relation.
bool RelationEquals(TCustomRelation& a, TCustomRelation& b) {
  return EndsEqual(*a.Left, *b.Left) && EndsEqual(*a.Right, *b.Right) && a.Group == b.Group &&
         a.GroupIndex == b.GroupIndex && a.Connector == b.Connector && a.GetCardinality() == b.GetCardinality() &&
         a.Operator == b.Operator && a.Forced == b.Forced && ListEquals(*a.Conditions, *b.Conditions);
}

bool SameRelation(TCustomRelation& a, TCustomRelation& b) {
  return ObjectEndsEqual(*a.Left, *b.Left) && ObjectEndsEqual(*a.Right, *b.Right) && RelationEquals(a, b);
}

std::string SideField(const TCustomRelation& relation, std::string_view table, bool own) {
  return Chosen(relation, own, [&](const TRelationField& end) { return AtTable(end, table); }).Field;
}

std::string OtherTable(const TCustomRelation& relation, std::string_view table) {
  if (AtTable(*relation.Left, table)) return relation.Right->Table;
  if (AtTable(*relation.Right, table)) return relation.Left->Table;
  return {};
}

bool OtherTableOf(const TCustomRelation& relation, std::string_view table, std::string& other) {
  // Overwritten in either case: without a match the caller's text becomes empty.
  other = OtherTable(relation, table);
  return !other.empty();
}

bool TouchesTable(const TCustomRelation& relation, std::string_view table) {
  return AtTable(*relation.Left, table) || AtTable(*relation.Right, table);
}

// Reads the stored cardinality without inferring one, unlike SideCardinality.
std::string CardinalityAt(const TCustomRelation& relation, std::string_view table) {
  if (AtTable(*relation.Left, table)) return SideCharacter(relation.Cardinality, true);
  if (AtTable(*relation.Right, table)) return SideCharacter(relation.Cardinality, false);
  return {};
}

std::string SideAttribute(const TCustomRelation& relation, std::string_view key, bool own) {
  const std::string full = FullKey(key);
  return AttributeOf(Chosen(relation, own, [&](const TRelationField& end) { return AtKey(end, full); }));
}

std::string SideObjectKey(const TCustomRelation& relation, std::string_view key, bool own) {
  const std::string full = FullKey(key);
  const auto at = [&](const TRelationField& end) { return AtKey(end, full); };
  // Without this check Chosen would fall back to the left end for own and report a key that was
  // not asked for.
  if (!at(*relation.Left) && !at(*relation.Right)) return {};
  return KeyOf(Chosen(relation, own, at));
}

std::string SideCardinality(TCustomRelation& relation, std::string_view key, bool own) {
  const std::string full = FullKey(key);
  const auto at = [&](const TRelationField& end) { return AtKey(end, full); };
  if (!at(*relation.Left) && !at(*relation.Right)) return {};
  // Chosen returns a reference to one of the relation's own ends, so comparing addresses tells the
  // side even if both ends hold equal values.
  const bool left = &Chosen(relation, own, at) == relation.Left.get();
  return SideCharacter(relation.GetCardinality(), left);
}

}  // namespace kuv::MDModel
