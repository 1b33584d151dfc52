#pragma once
// The conditions an object declares for itself, as a where text or, when
// the level joins its tables, as on-conditions of the joins of their tables.
#include <string>

#include "dimmod/md_names.h"

namespace kuv::MDModel {

class TMDConditionList;
class TMDORelationsList;
class TMDProcessor;

// The table keys of the attributes the conditions name (both sides, at any depth).
void ConditionTables(const TMDProcessor& level, const TMDConditionList& conditions, TStringList& tables);
std::string ObjectConditions(const TMDProcessor& level, const TMDConditionList& conditions,
                             TMDORelationsList& relations);

}  // namespace kuv::MDModel
