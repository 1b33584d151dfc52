#pragma once
// Query planning: the query is cut into levels. The main level holds the
// query's own members; a measure aggregated at another grouping (measure
// levels, nested aggregates, union parts) is computed in a sub-level that
// is published as a temporary fact object the parent level joins.
#include <string>

#include "dimmod/md_names.h"

namespace kuv::MDModel {

class TMDOAttribute;
class TMDProcessor;
class TMDQueryMember;
class TMDUniverse;

// Plans the query and writes its whole script (the sub-levels' sections,
// deepest first, then the main section).
void BuildPlan(TMDProcessor& query, std::string& script);

// The member's two dimension lists (the query's dimensions and its own
// grouping) and its levels-differ flag, once per build.
void ComputeMeasureLevels(TMDProcessor& query, TMDQueryMember& member);
// The member's own grouping, as ComputeMeasureLevels computes it.
TStringList OwnGroupingOf(TMDProcessor& query, TMDQueryMember& member, bool record);
// "object.attribute" of a dimension member, by its level key when it has one.
std::string QualifiedAttribute(TMDUniverse& universe, const TMDQueryMember& member);
// "object.attribute" of the key attribute of the attribute's level.
std::string LevelQualifiedName(TMDOAttribute& attribute);

// Drops the derived members the compiler added and analyses the level's
// conditions again.
void CleanLevel(TMDProcessor& level);

}  // namespace kuv::MDModel
