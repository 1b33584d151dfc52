#pragma once
// A sub-level published as a temporary fact object of the universe, joined
// to the dimension objects of its grouping members; and the grouping level
// of a member that counts the members above or below a value.
#include <string>

#include "dimmod/md_names.h"

namespace kuv::MDModel {

class TMDProcessor;
class TMDQueryMember;

// query is the query being planned (its measure levels steer the relation search).
void LevelAsObject(TMDProcessor& query, TMDProcessor& level);
// Whether reaching the attribute of the object from the level's fact objects may find no row.
bool OptionalPath(TMDProcessor& query, const std::string& objectName, const std::string& attributeName,
                  const TStringList& factObjects);
void GroupingLevel(TMDProcessor& query, TMDProcessor& level, TMDQueryMember& member);
// Some measure level of the member is a grouping entry (">" or "<").
bool HasGroupingEntry(const TMDQueryMember& member);
// A member whose values cannot be combined again from a finer grouping:
// a level below computes it at the query's own dimensions.
bool ReadsAtOwnGrain(const TMDQueryMember& member);
// Adds to level the dimensions it computes the member at: the query's own
// when the member reads at its own grain (the level's OwnGrain is set), else
// one per entry of the member's own grouping (expression and the query's
// column of that attribute).
void AddLevelDimensions(TMDProcessor& query, TMDProcessor& level, TMDQueryMember& member);

}  // namespace kuv::MDModel
