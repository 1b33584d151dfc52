#pragma once
// The grouping a measure is computed at: the query's dimensions that apply
// to it and its own grouping as its measure levels change them, written as
// "object.attribute" names of level keys.
#include <string>
#include <vector>

#include "dimmod/md_names.h"

namespace kuv::MDModel {

class TMDOAttribute;
class TMDProcessor;
class TMDQueryMember;
class TMDUniverse;

// The member's two dimension lists (the query's dimensions and its own
// grouping) and its levels-differ flag, once per build.
void ComputeMeasureLevels(TMDProcessor& query, TMDQueryMember& member);
// The member's own grouping, as ComputeMeasureLevels computes it; with
// record, the dimensions the member cannot reach become excluded levels.
TStringList OwnGroupingOf(TMDProcessor& query, TMDQueryMember& member, bool record);
// "object.attribute" of a dimension member, by its level key when it has one.
std::string QualifiedAttribute(TMDUniverse& universe, const TMDQueryMember& member);
// "object.attribute" of the key attribute of the attribute's level.
std::string LevelQualifiedName(TMDOAttribute& attribute);
// Sorted, each name once (ASCII case).
TStringList SortedUnique(TStringList list);
// The dimension or the fact members of a level.
std::vector<TMDQueryMember*> MembersOfKind(const TMDProcessor& level, bool facts);

}  // namespace kuv::MDModel
