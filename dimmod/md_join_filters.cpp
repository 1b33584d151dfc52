/*
 * Turns a level's join filters into temporary relations and writes relations that compare a column
 * with a value as where text. AddJoinFilters appends to the caller's relations and tables, so it
 * has to run before a from clause is built from them. ValueRelationsText covers the relations with
 * a side that has no table, which the join walk cannot use as a link between two tables.
 */
#include "dimmod/md_join_filters.h"

#include <cctype>
#include <climits>

#include "dimmod/md_attribute.h"
#include "dimmod/md_condition.h"
#include "dimmod/md_join_tree.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_references.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_universe.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

namespace {

// A column name, not an expression over columns.
bool IsPhysicalColumn(const std::string& field) {
  // "VALOR_1" passes; "", "1A" and "A+B" do not. The casts matter because the character tests are
  // undefined for negative char values.
  if (field.empty() || !(std::isalpha(static_cast<unsigned char>(field[0])) || field[0] == '_')) return false;
  for (char c : field)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

void SplitEnd(TMDORelationField& end, const std::string& table, const std::string& field) {
  end.Table = table;
  end.Field = field;
}

}  // namespace

void AddJoinFilters(TMDProcessor& level, TMDQueryObj& fact, TMDORelationsList& relations, TStringList& tables) {
  TMDUniverse& universe = *level.Universe;
  for (int i = 0; i < level.JoinFilters.Count(); ++i) {
    const TMDCondition& filter = level.JoinFilters.Item(i);
    std::string object_name, attribute_name;
    universe.DecodeExpression(filter.Attribute(), object_name, attribute_name, false);
    if (object_name.empty() || !SameTextAscii(object_name, fact.Name)) continue;
    // The fact's current object is preferred when its name matches; the lookup by alias is the
    // fallback.
    TMDO* object = fact.Current && SameTextAscii(fact.Current->Name, object_name)
                       ? fact.Current
                       : universe.Objects->FindByAlias(object_name);
    if (!object) throw Exception("Could not find object " + object_name);
    TMDOAttribute* attribute = object->Attributes->Find(attribute_name);
    // An unknown attribute just drops the filter, unlike an unknown object, which raises.
    if (!attribute) continue;
    if (!IsPhysicalColumn(attribute->GetFieldName()))
      throw Exception("Can not create filter on a expression attribute");
    TMDORelation& relation = relations.AddRelation();
    relation.Temporary = true;
    relation.ObjectType = mtFact;
    relation.Cardinality = "1-1";
    // The highest group number sets these relations apart from lower-numbered groups.
    relation.Group = relation.GroupIndex = INT32_MAX;
    // The owner key limits the relation to the join walk of this fact; walks for other facts skip
    // it.
    relation.OwnerName = object->Key;
    SplitEnd(relation.LeftEnd(), AttributeTableKey(*attribute), attribute->GetFieldName());
    // The filter's value is used as a table name here, and the translated left side as the column
    // in it.
    SplitEnd(relation.RightEnd(), filter.Value(), level.Translate(filter.Attribute()));
    // FieldTables clears this list on each call, so it is merged into tables after each end.
    TStringList read;
    for (TMDORelationField* end : {&relation.LeftEnd(), &relation.RightEnd()}) {
      FieldTables(level, *end, read);
      for (const std::string& table : read) AddTable(tables, table);
    }
  }
}

std::string ValueRelationsText(const TMDProcessor& level, TMDORelationsList& relations) {
  std::string block;
  bool open = false;
  int32_t group = 0;
  std::string joiner;
  auto expression = [&](TMDORelationField& end) {
    return end.Table.empty() ? end.Field : ExpandReferences(level, end.Table, end.Field, nullptr, end.ObjectKey);
  };
  for (int i = 0; i < relations.Count(); ++i) {
    TMDORelation& relation = relations.Item(i);
    TMDORelationField& left = relation.LeftEnd();
    TMDORelationField& right = relation.RightEnd();
    const bool value = (left.Table.empty() && !left.Field.empty()) || (right.Table.empty() && !right.Field.empty());
    if (!value) continue;
    // With a=1 and b=2 in group 1 and c=3 in group 2 the result is "(a=1  and b=2 ) and (c=3 )". A
    // new bracket opens whenever the group changes, so relations of one group must stand next to
    // each other.
    if (!open)
      block = "(";
    else if (relation.Group != group)
      block += ") and (";
    else
      block += joiner;
    open = true;
    group = relation.Group;
    // A relation's connector links it to the next one of its group; at a group change or at the
    // end it is dropped.
    joiner = relation.Connector.empty() ? " and " : " " + relation.Connector + " ";
    block += expression(left) + "=" + expression(right) + " ";
  }
  return open ? block + ")" : std::string();
}

}  // namespace kuv::MDModel
