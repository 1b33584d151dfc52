#pragma once
// The conditions of a level: the tree it builds from the query's
// conditions, simple filters and the conditions of single measures; the
// class of each condition (where it is written); and their text.
#include <cstdint>
#include <string>

#include "dimmod/md_filter_value.h"

namespace kuv::MDModel {

class TMDCondition;
class TMDConditionList;
class TMDProcessor;

// Condition classes: 0 constants and prompts, 1 an attribute at the
// query's grouping, 2 an attribute below it, a sub-select or a measure
// expression over attributes, 3 a measure, 4 a running member, 5 mixed.
uint8_t CombineClasses(uint8_t current, uint8_t next);
// Whether a condition side (its text and expression kind) can be written at the level.
bool SideApplies(TMDProcessor& level, const std::string& text, uint8_t kind, bool force);
void BuildConditionTree(TMDProcessor& level);
void AnalyseConditions(TMDProcessor& level, TMDConditionList& list, bool allowAdd, bool force, bool allowAggregates);
// Raises the "OU" message for a mixed list joined by "OR".
void CheckOrMix(const TMDConditionList& list);
// The tree built and analysed, checked, and the post-filter text set.
void PrepareConditions(TMDProcessor& level);
// The text of a condition with a sub-query: "exists (" its select ")" for
// exists; for "in" and "not in" a lookup tested for the left side's value.
// Raises "Operator not supported in composesq()" for other operators.
std::string ExistsText(TMDProcessor& level, TMDCondition& condition, TConditionContext& context);
// Writes the active conditions of a list into where (and having, or in
// mode 3 the running-member conditions into having).
void ConditionTexts(TMDProcessor& level, TMDConditionList& list, std::string& where, bool allowHaving,
                    TConditionContext& context, std::string& having);

}  // namespace kuv::MDModel
