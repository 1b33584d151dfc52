#include "dimmod/md_measure_grouping.h"

#include <algorithm>

#include "dimmod/md_attribute.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_universe.h"
#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

TStringList SortedUnique(TStringList list) {
  std::sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) { return CompareTextAscii(a, b) < 0; });
  list.erase(std::unique(list.begin(), list.end(), [](const std::string& a, const std::string& b) { return SameTextAscii(a, b); }),
             list.end());
  return list;
}

std::vector<TMDQueryMember*> MembersOfKind(const TMDProcessor& level, bool facts) {
  std::vector<TMDQueryMember*> out;
  for (TMDQueryMember* member : level.Members)
    if (member->IsFact() == facts) out.push_back(member);
  return out;
}

namespace {

void StoreNames(const TStringList& names, TMDMeasureLevelList& list) {
  list.Clear();
  for (const std::string& name : names) list.AddLevel().LevelName = name;
}

// The object full name of a "object.attribute" name, or empty.
std::string ObjectOfName(TMDUniverse& universe, const std::string& name) {
  TMDOAttribute* attribute = universe.FindAttribute(name, false);
  return attribute ? attribute->GetMDO().FullName : std::string();
}

TStringList BaseLevels(TMDProcessor& query) {
  TStringList names;
  for (TMDQueryMember* member : MembersOfKind(query, false))
    if (member->IsGroupingMember() && !member->Literal && !IsBlobLike(member->DataType))
      names.push_back(QualifiedAttribute(*query.Universe, *member));
  return SortedUnique(names);
}

bool IsPlainLevel(const TMDMeasureLevel& level) { return level.Direction.empty() && !level.Exclude; }

}  // namespace

std::string QualifiedAttribute(TMDUniverse& universe, const TMDQueryMember& member) {
  if (!member.LevelKeyAttribute.empty() && member.AggregateKind == 0)
    if (TMDO* object = universe.Objects->FindByAlias(member.ObjectName))
      if (TMDOAttribute* key = object->Attributes->Find(member.LevelKeyAttribute))
        return member.ObjectName + "." + key->FullName;
  if (TMDOAttribute* attribute = universe.FindAttribute(member.Expression, false))
    return attribute->GetMDO().FullName + "." + attribute->FullName;
  return member.Expression;
}

std::string LevelQualifiedName(TMDOAttribute& attribute) {
  TMDO& object = attribute.GetMDO();
  const TMDOLevel& level = attribute.GetLevel();
  if (!level.KeyAttribute.empty())
    if (TMDOAttribute* key = object.Attributes->Find(level.KeyAttribute))
      return object.FullName + "." + key->FullName;
  return object.FullName + "." + attribute.FullName;
}

TStringList OwnGroupingOf(TMDProcessor& query, TMDQueryMember& member, bool record) {
  TMDUniverse& universe = *query.Universe;
  TStringList names;
  if (member.HasTildeLevel) {
    TStringList named_objects;
    for (int i = 0; i < member.MeasureLevels.Count(); ++i) {
      const TMDMeasureLevel& level = member.MeasureLevels.Item(i);
      if (!IsPlainLevel(level) || IsReservedMemberName(level.LevelName)) continue;
      TStringList attrs;
      query.GetSpecialLevelAttrs(level.LevelName, attrs);
      for (const std::string& name : attrs) {
        std::string object, attribute;
        universe.DecodeExpression(name, object, attribute, false);
        named_objects.push_back(object);
      }
    }
    for (const std::string& name : BaseLevels(query)) {
      const std::string object = ObjectOfName(universe, name);
      if (!Listed(named_objects, object)) names.push_back(name);
    }
    const bool infers = !member.ParentMember && !member.SubMembers.empty() && member.NestedFunction && !member.RunningKind;
    if (!infers && !member.ObjectName.empty()) {
      TMDO* own = universe.Objects->FindByAlias(member.ObjectName);
      TStringList kept;
      for (const std::string& name : names) {
        TMDOAttribute* attribute = universe.FindAttribute(name, false);
        TMDO* other = attribute ? &attribute->GetMDO() : nullptr;
        if (own && other && !SameTextAscii(other->FullName, own->FullName)) {
          TMDORelationsList found(&universe, false);
          universe.FindRelations(other->Name, own->Name, other->FullName, own->FullName, found, nullptr, 0,
                                 &member.MeasureLevels);
          if (found.Count() == 0) {
            if (record) {
              TMDMeasureLevel& excluded = member.MeasureLevels.AddLevel();
              excluded.LevelName = other->FullName;
              excluded.Exclude = true;
            }
            continue;
          }
        }
        kept.push_back(name);
      }
      names = kept;
    }
  }
  for (int i = 0; i < member.MeasureLevels.Count(); ++i) {
    const TMDMeasureLevel& level = member.MeasureLevels.Item(i);
    if (!level.Direction.empty()) continue;
    TStringList attrs;
    query.GetSpecialLevelAttrs(level.LevelName, attrs);
    for (const std::string& name : attrs) {
      if (!level.Exclude) {
        names.push_back(LevelQualifiedName(*universe.FindAttribute(name, true)));
        continue;
      }
      if (!names.empty() && name.find('.') != std::string::npos) universe.FindObject(name, true);
      std::erase_if(names, [&](const std::string& entry) { return SameTextAscii(ObjectOfName(universe, entry), name); });
    }
  }
  return SortedUnique(names);
}

void ComputeMeasureLevels(TMDProcessor& query, TMDQueryMember& member) {
  if (member.PlannedBaseLevels.Count() > 0) return;
  const TStringList base = BaseLevels(query);
  const TStringList own = OwnGroupingOf(query, member, true);
  StoreNames(base, member.PlannedBaseLevels);
  StoreNames(own, member.PlannedLevels);
  member.LevelsDiffer = !SameStrings(base, own);
  for (TMDQueryMember* sub : member.SubMembers) {
    if (!sub->IsFact()) continue;
    ComputeMeasureLevels(query, *sub);
    if (!member.NestedFunction) member.LevelsDiffer = member.LevelsDiffer || sub->LevelsDiffer;
  }
}

}  // namespace kuv::MDModel
