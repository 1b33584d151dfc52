#include "dimmod/md_exists_query.h"

#include "dimmod/md_attribute.h"
#include "dimmod/md_condition_text.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_universe.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

namespace {

// "object.attribute" of a relation end, the object by its full name.
std::string EndColumn(TMDUniverse& universe, const TMDORelationField& end) {
  std::string object = end.ObjectKey;
  if (object.find('$') != std::string::npos)
    if (TMDO* found = universe.Objects->FindByKey(object)) object = found->FullName;
  return object + "." + end.AttributeName;
}

// A hidden dimension member for a join column, unless one reads it.
void EnsureMember(TMDProcessor& query, const std::string& column, bool derived) {
  if (query.FindMemberByAttribute(column)) return;
  TMDDimQueryMember& member = query.AddDimMember();
  member.SetExpression(column);
  member.AutoAdded = true;
  member.Derived = derived;
  member.Visible = false;
}

// The inner side of a join. Two facts kept by different levels of one
// dimension join on that dimension, which the derivation names as seen from
// the tested object ("target.calendar"). The sub-query binds its objects by
// name, so such a column would name the dimension itself and be left out of
// its from clause: it reads the dimension under its own name instead, and
// the tested object through a hidden member on its first attribute (as a
// query without facts reads its fact), which joins the dimension in.
std::string InnerColumn(TMDUniverse& universe, TMDProcessor& exists, TMDO& tested, const TMDORelationField& end) {
  const std::string prefix = tested.FullName + ".";
  const std::string& object = end.ObjectKey;
  if (object.find('$') != std::string::npos || object.size() <= prefix.size() ||
      !SameTextAscii(object.substr(0, prefix.size()), prefix))
    return EndColumn(universe, end);
  if (tested.GetAttributes().Count() > 0)
    EnsureMember(exists, tested.FullName + "." + tested.GetAttributes().Item(0).Name, false);
  return object.substr(prefix.size()) + "." + end.AttributeName;
}

}  // namespace

std::unique_ptr<TMDProcessor> BuildExistsQuery(TMDProcessor& query, const std::string& objectName,
                                               const std::string& dimensionName) {
  TMDUniverse& universe = *query.Universe;
  auto exists = std::make_unique<TMDProcessor>();
  exists->Universe = &universe;
  exists->ShareSession(query);
  exists->NoFilter = query.NoFilter;
  exists->IsSubQuery = true;
  exists->Anonymous = true;
  exists->SharedPrompts = &query.EffectivePrompts();
  exists->AddDimMember().SetExpression("literal('1')");
  TStringList names;
  if (!dimensionName.empty())
    names.push_back(dimensionName);
  else
    for (TMDQueryMember* member : query.Members)
      if (!member->ObjectName.empty() && member->IsPlainMeasure()) AddSorted(names, member->ObjectName);
  std::string condition;
  for (const std::string& name : names) {
    TMDORelationsList relations(&universe, false);
    universe.MaterializePath(name + ".*", false);
    universe.MaterializePath(objectName + ".*", false);
    TMDO* outer = universe.Objects->FindByAlias(name);
    TMDO* inner = universe.Objects->FindByAlias(objectName);
    if (!outer || !inner) continue;
    if (outer->GetMDOType() == mtFact && inner->GetMDOType() == mtFact) {
      universe.DeriveRelations(*outer, *inner, relations, true, &query.MeasureLevels);
    } else {
      try {
        universe.FindRelations(inner->Name, outer->Name, objectName, name, relations, nullptr, 1, &query.MeasureLevels);
      } catch (const Exception&) {  // an object without a path is tested without join condition
        relations.Clear();
      }
    }
    for (int i = 0; i < relations.Count(); ++i) {
      TMDORelation& relation = relations.Item(i);
      const std::string outer_column = EndColumn(universe, relation.RightEnd());
      const std::string inner_column = InnerColumn(universe, *exists, *inner, relation.LeftEnd());
      EnsureMember(query, outer_column, true);
      EnsureMember(*exists, inner_column, false);
      condition += "(" + inner_column + "=" + outer_column + ") and ";
    }
  }
  if (!condition.empty()) ParseConditions(exists->Conditions, condition.substr(0, condition.size() - 5), "");
  return exists;
}

bool MemberAllowsLevel(const TMDQueryMember& member, const std::string& name) {
  for (int i = 0; i < member.MeasureLevels.Count(); ++i) {
    const TMDMeasureLevel& level = member.MeasureLevels.Item(i);
    if (level.Direction.empty() && level.Exclude && SameTextAscii(level.LevelName, name)) return false;
  }
  return true;
}

bool AllMembersOnTildeLevel(const TMDProcessor& processor) {
  for (TMDQueryMember* member : processor.Members)
    if (!member->HasTildeLevel || member->IsGrandTotal()) return false;
  return !processor.Members.empty();
}

bool AllMembersGrandTotal(const TMDProcessor& processor) {
  for (TMDQueryMember* member : processor.Members)
    if (!member->IsGrandTotal()) return false;
  return !processor.Members.empty();
}

}  // namespace kuv::MDModel
