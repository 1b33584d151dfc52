#pragma once
// Query planning: the query is cut into levels. The main level holds the
// query's own members; a measure aggregated at another grouping (measure
// levels, nested aggregates, union parts) is computed in a sub-level that
// is published as a temporary fact object the parent level joins.
#include <string>

#include "dimmod/md_names.h"

namespace kuv::MDModel {

class TMDProcessor;

// Plans the query and writes its whole script (the sub-levels' sections,
// deepest first, then the main section).
void BuildPlan(TMDProcessor& query, std::string& script);

// Drops the derived members the compiler added and analyses the level's
// conditions again.
void CleanLevel(TMDProcessor& level);

}  // namespace kuv::MDModel
