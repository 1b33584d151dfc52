#pragma once
// Relations a level adds beside the universe's: the join filters that
// restrict a fact to the rows of a work table, and the relations that
// compare a column with a value, written into the where text.
#include <string>

#include "dimmod/md_names.h"

namespace kuv::MDModel {

class TMDProcessor;
class TMDQueryObj;
class TMDORelationsList;

// For each join filter whose left side names an attribute of the fact
// query object's object: a relation from the attribute's column to the
// column named after the left side in the table the right side names;
// the tables both ends read join tables. Raises "Could not find object
// <name>" and "Can not create filter on a expression attribute".
void AddJoinFilters(TMDProcessor& level, TMDQueryObj& fact, TMDORelationsList& relations, TStringList& tables);
// The relations with a side that has an expression but no table, as
// "(" a=b [connector] ... ") and (" ... ")"; empty without such relations.
std::string ValueRelationsText(const TMDProcessor& level, TMDORelationsList& relations);

}  // namespace kuv::MDModel
