#pragma once
// The conditions an object declares for itself, as a where text or, when
// the level joins its tables, as on-conditions of the joins of their tables.
#include <string>

namespace kuv::MDModel {

class TMDConditionList;
class TMDORelationsList;
class TMDProcessor;

std::string ObjectConditions(const TMDProcessor& level, const TMDConditionList& conditions,
                             TMDORelationsList& relations);

}  // namespace kuv::MDModel
