#pragma once
// Identity of relations and the side operations the relation walkers use.
// Names compare ignoring ASCII case; connector, cardinality and operator
// compare exactly. Object keys: a name without "$" stands for name "$" name.
#include <string>
#include <string_view>

namespace kuv::MDModel {

class TCustomRelation;
class TRelationField;

// Field and table equal.
bool EndsEqual(const TRelationField& a, const TRelationField& b);
// Object key, attribute name, field and table equal.
bool ObjectEndsEqual(const TRelationField& a, const TRelationField& b);
// Ends, group, connector, cardinality, operator, forced kind and conditions.
bool RelationEquals(TCustomRelation& a, TCustomRelation& b);
// RelationEquals with both ends equal by ObjectEndsEqual.
bool SameRelation(TCustomRelation& a, TCustomRelation& b);

// Table sides. With own the field of the end at table (the right end when
// both are, the left when none is); without own the other end's field.
std::string SideField(const TCustomRelation& relation, std::string_view table, bool own);
std::string OtherTable(const TCustomRelation& relation, std::string_view table);
bool OtherTableOf(const TCustomRelation& relation, std::string_view table, std::string& other);
bool TouchesTable(const TCustomRelation& relation, std::string_view table);
// Character 1 or 3 of the cardinality for the end at table; empty when none is.
std::string CardinalityAt(const TCustomRelation& relation, std::string_view table);

// Object sides, the same rules over the ends' object keys.
std::string SideAttribute(const TCustomRelation& relation, std::string_view key, bool own);
std::string SideObjectKey(const TCustomRelation& relation, std::string_view key, bool own);
std::string SideCardinality(TCustomRelation& relation, std::string_view key, bool own);

}  // namespace kuv::MDModel
