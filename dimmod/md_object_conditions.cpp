/*
 * Turns an object's conditions either into where text or into conditions on table joins.
 * ObjectConditions makes the choice: it writes text when there are no relations or Joins is 1;
 * otherwise it gathers the tables with ConditionTables, copies each table's share into a relation
 * with CopyForTable and returns empty text. The helpers use SideAttribute to tell attributes from
 * plain text, and nested groups are handled by recursion.
 */
#include "dimmod/md_object_conditions.h"

#include "dimmod/md_attribute.h"
#include "dimmod/md_condition.h"
#include "dimmod/md_object.h"
#include "dimmod/md_operators.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_query_member.h"
#include "dimmod/md_references.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_universe.h"
#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

namespace {

TMDOAttribute* SideAttribute(const TMDProcessor& level, const std::string& text) {
  // Gives nullptr for empty text and for text that names no attribute, such as a literal;
  // CopiedSide and SideText then leave that text as written.
  return text.empty() ? nullptr : level.Universe->FindAttribute(text, false);
}

// A side naming an attribute as its table key and column; any other as written.
std::string CopiedSide(const TMDProcessor& level, const std::string& text) {
  TMDOAttribute* attribute = SideAttribute(level, text);
  return attribute ? AttributeTableKey(*attribute) + "." + attribute->GetFieldName() : text;
}

// Copies the conditions on the table's attributes; false when none was.
bool CopyForTable(const TMDProcessor& level, const TMDConditionList& source, const std::string& table,
                  TMDConditionList& target) {
  bool copied = false;
  for (int i = 0; i < source.Count(); ++i) {
    const TMDCondition& condition = source.Item(i);
    if (condition.Conditions().Count() > 0) {
      // The group is filled locally first, so a group with nothing for this table leaves no empty
      // condition in target.
      TMDConditionList group;
      if (!CopyForTable(level, condition.Conditions(), table, group)) continue;
      TMDCondition& copy = target.AddCondition();
      copy.SetLogical(condition.Logical());
      copy.Conditions().Assign(&group);
      copied = true;
      continue;
    }
    TMDOAttribute* attribute = SideAttribute(level, condition.Attribute());
    // The left side alone decides which table a condition goes to; the right side is only
    // translated.
    if (!attribute || !SameTextAscii(AttributeTableKey(*attribute), table)) continue;
    TMDCondition& copy = target.AddCondition();
    copy.SetLogical(condition.Logical());
    copy.SetComparison(condition.Comparison());
    copy.SetAttribute(CopiedSide(level, condition.Attribute()));
    copy.SetValue(CopiedSide(level, condition.Value()));
    copied = true;
  }
  return copied;
}

std::string SideText(const TMDProcessor& level, const std::string& text) {
  TMDOAttribute* attribute = SideAttribute(level, text);
  if (!attribute) return text;
  return ExpandReferences(level, AttributeTableKey(*attribute), attribute->GetFieldName(), nullptr,
                          attribute->GetMDO().Key);
}

std::string WriteText(const TMDProcessor& level, const TMDConditionList& conditions) {
  std::string text;
  for (int i = 0; i < conditions.Count(); ++i) {
    const TMDCondition& condition = conditions.Item(i);
    // The first condition's connector is not written, because nothing stands before it to be
    // connected.
    if (i > 0 && condition.Logical() != loNone) text += " " + std::string(LogicalOperatorText(condition.Logical())) + " ";
    const TMDConditionList& group = condition.Conditions();
    // Parentheses go around a group of two or more, to hold it together among its neighbours; a
    // lone nested condition is written bare.
    if (group.Count() > 1)
      text += "(" + WriteText(level, group) + ")";
    else if (group.Count() == 1)
      text += WriteText(level, group);
    else if (!condition.Attribute().empty())
      text += SideText(level, condition.Attribute()) + ComparisonOperatorSQL(condition.Comparison()) +
              SideText(level, condition.Value());
  }
  return text;
}

}  // namespace

void ConditionTables(const TMDProcessor& level, const TMDConditionList& conditions, TStringList& tables) {
  for (int i = 0; i < conditions.Count(); ++i) {
    const TMDCondition& condition = conditions.Item(i);
    ConditionTables(level, condition.Conditions(), tables);
    for (const std::string* side : {&condition.Attribute(), &condition.Value()})
      if (TMDOAttribute* attribute = SideAttribute(level, *side)) AddSorted(tables, AttributeTableKey(*attribute));
  }
}

std::string ObjectConditions(const TMDProcessor& level, const TMDConditionList& conditions,
                             TMDORelationsList& relations) {
  if (conditions.Count() == 0) return {};
  if (level.Universe->Capabilities->Joins == 1 || relations.Count() == 0) return WriteText(level, conditions);
  TStringList tables;
  ConditionTables(level, conditions, tables);
  for (const std::string& table : tables) {
    TMDORelation* relation = nullptr;
    for (int i = 0; i < relations.Count() && !relation; ++i)
      if (SameTextAscii(relations.Item(i).Left->Table, table)) relation = &relations.Item(i);
    // No relation has this table on its left yet, so a temporary one naming just that table is
    // added to carry its conditions.
    if (!relation) {
      relation = &relations.AddRelation();
      relation->Left->Table = table;
      relation->Temporary = true;
    }
    CopyForTable(level, conditions, table, *relation->Conditions);
  }
  // The conditions now sit on the relations, so the caller gets no where text for them.
  return {};
}

}  // namespace kuv::MDModel
