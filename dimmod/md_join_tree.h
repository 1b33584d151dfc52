#pragma once
// The from clause of a level: a tree of joins over the level's relations,
// starting at one table, each join with its kind (inner, left, full), its
// on-condition and, where a nested table needs it, parentheses.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dimmod/md_names.h"

namespace kuv::MDModel {

class TMDProcessor;
class TMDConditionList;
class TMDORelation;
class TMDORelationField;
class TMDORelationsList;

// "dual" unchanged; else the table's source (a prepared table through
// "#replace(...)") and its alias.
std::string TableRef(const TMDProcessor& level, const std::string& table);
// Resolves an end naming an attribute into its table key and column text,
// sets its end kind and adds the tables its field reads to tables. Raises
// "Attribute <object>.<attribute> not found in relation".
void FieldTables(const TMDProcessor& level, TMDORelationField& end, TStringList& tables);
// Adds the equality of a relation's ends to conditions; clears inner for
// outer joins to facts and published levels (unless the universe's Joins
// capability is 1); optional numeric and text columns compare null-safe.
void JoinExpression(const TMDProcessor& level, TMDConditionList& conditions, TMDORelation& relation, bool& inner,
                    std::string_view objectFilter);
// A condition tree written as an on-condition.
std::string WriteConditions(const TMDProcessor& level, const TMDConditionList& conditions);

// Table sets of a level are short lists, each table once (ASCII case).
void AddTable(TStringList& tables, const std::string& table);
void RemoveTable(TStringList& tables, const std::string& table);

// The join kind names by index: 0 inner, 1 left, 2 right, 3 full.
std::string_view JoinKindName(uint8_t kind);

// The from clause over the fact objects' keys, in order (one key per call
// in a wrapped level); every table of the table set that no relation
// reaches is attached to the last.
// fanOut counts the joins that cross a many side.
std::string FromClause(const TMDProcessor& level, TMDORelationsList& relations, const TStringList& tableSet,
                       const std::vector<std::string>& factKeys, int& fanOut);

// How many joins of the tree that starts at a table cross a many side.
int JoinFanOut(const TMDProcessor& level, TMDORelationsList& relations, const TStringList& tableSet,
               const std::string& start);

}  // namespace kuv::MDModel
