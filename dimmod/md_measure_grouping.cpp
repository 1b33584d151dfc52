/*
 * Works out the grouping the query asks for and the grouping a fact member is computed at, and
 * flags whether the two differ. ComputeMeasureLevels drives it: the base comes from the query's
 * grouping dimensions, and OwnGroupingOf changes it by the member's measure levels, by the
 * relations of its object and by nested aggregates. With record set, that step also writes
 * inferred, finer or excluded levels into the members, so a parent has to be worked out before its
 * sub-members read their levels. Groupings are returned sorted and without repeats, so the order
 * of members does not make two of them differ.
 */
#include "dimmod/md_measure_grouping.h"

#include <algorithm>
#include <map>

#include "dimmod/md_attribute.h"
#include "dimmod/md_exists_query.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relation_rules.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_universe.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {

TStringList SortedUnique(TStringList list) {
  // std::unique drops only neighbours, so the sort must first bring together the names that
  // SameTextAscii takes as equal.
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

// The query's own grouping. Blobs are left out because they are never grouped by, and a literal
// because it is the same in every row.
TStringList BaseLevels(TMDProcessor& query) {
  TStringList names;
  for (TMDQueryMember* member : MembersOfKind(query, false))
    if (member->IsGroupingMember() && !member->Literal && !IsBlobLike(member->DataType))
      names.push_back(QualifiedAttribute(*query.Universe, *member));
  return SortedUnique(names);
}

// Only a level of this sort can take the place of a query dimension of the same object in
// OwnGroupingOf.
bool IsPlainLevel(const TMDMeasureLevel& level) { return level.Direction.empty() && !level.Exclude; }

// A measure over a dimension reaches another dimension only through a fact
// the query names; without one, which fact links them would be a guess.
void CheckFactNamed(TMDProcessor& query, TMDO& own, const TMDO& other) {
  // A measure over a fact may miss a dimension without an error; its grouping just loses that
  // dimension.
  if (own.GetMDOType() == mtFact) return;
  for (TMDQueryMember* member : MembersOfKind(query, true)) {
    TMDO* object = query.Universe->Objects->FindByAlias(member->ObjectName);
    if (object && object->GetMDOType() == mtFact) return;
  }
  throw Exception(std::string("Uma consulta sem fatos não pode misturar dimensões:"_w) + other.Name + "," + own.Name);
}

// The text inside the first outermost parentheses (quoted text skipped).
std::string_view FirstParenthesised(std::string_view text) {
  const size_t open = text.find('(');
  if (open == std::string_view::npos) return {};
  int depth = 0;
  bool quoted = false;
  for (size_t i = open; i < text.size(); ++i) {
    // A doubled quote inside quoted text switches the flag twice and so leaves it as it was.
    if (text[i] == '\'') quoted = !quoted;
    if (quoted) continue;
    if (text[i] == '(') ++depth;
    // In "max(sum(x)) / 2" the depth goes 1, 2, 1, 0 and the result is "sum(x)".
    if (text[i] == ')' && --depth == 0) return text.substr(open + 1, i - open - 1);
  }
  // Unbalanced text: all that follows the opening parenthesis is taken.
  return text.substr(open + 1);
}

// Exclusions alone do not count as levels of the member's own, so they do not stop the inference.
bool IncludesLevels(const TMDQueryMember& member) {
  for (int i = 0; i < member.MeasureLevels.Count(); ++i)
    if (!member.MeasureLevels.Item(i).Exclude) return true;
  return false;
}

// The objects a nested expression aggregates over; empty when a sub-member
// names levels of its own (then nothing is inferred).
TStringList NestedObjects(TMDUniverse& universe, const TMDQueryMember& member) {
  TStringList names, objects;
  universe.CollectNames(FirstParenthesised(member.Expression), names, false, false, false);
  for (const std::string& name : names) objects.push_back(universe.FindAttribute(name, true)->GetMDO().FullName);
  for (const TMDQueryMember* sub : member.SubMembers) {
    if (sub->ObjectName.empty()) continue;
    if (IncludesLevels(*sub)) return {};
    objects.push_back(sub->ObjectName);
  }
  return SortedUnique(objects);
}

// The dimensions every object of a nested expression reaches by exactly one
// relation become a level of each sub-member, so the inner aggregates group
// by what the objects share.
void InferCommonDimensions(TMDUniverse& universe, TMDQueryMember& member) {
  const TStringList objects = NestedObjects(universe, member);
  // One object has nothing to share, and the empty list of NestedObjects ends here too.
  if (objects.size() < 2) return;
  struct Tally {
    int objects = 0;
    std::string attribute;
  };
  std::map<std::string, Tally> tallies;  // by dimension key
  for (const std::string& name : objects) {
    TMDO* object = universe.Objects->FindByName(name);
    if (!object) continue;
    std::map<std::string, const TMDORelation*> single;  // nullptr: ambiguous
    TMDORelationsList& relations = object->GetRelations();
    for (int i = 0; i < relations.Count(); ++i) {
      const TMDORelation& relation = relations.Item(i);
      TMDOAttribute* own = object->GetAttributes().Find(SideAttribute(relation, object->Key, true));
      if (!own || own->Virtual) continue;
      const std::string other_key = SideObjectKey(relation, object->Key, false);
      TMDO* other = universe.Objects->FindByKey(other_key);
      if (!other || other->GetMDOType() != mtDim || !MemberAllowsLevel(member, other->Key)) continue;
      // The first relation to a dimension is kept; a second one turns the entry to null. A fact
      // with two columns pointing to the same dimension therefore does not tally it, since either
      // column could be meant.
      auto [at, fresh] = single.try_emplace(other->Key, &relation);
      if (!fresh) at->second = nullptr;
    }
    for (const auto& [key, relation] : single) {
      if (!relation) continue;
      Tally& tally = tallies[key];
      ++tally.objects;
      // The dimension's side of the relation, which becomes the level name below, as in
      // "Cliente$Cliente.Codigo".
      tally.attribute = SideAttribute(*relation, key, true);
    }
  }
  for (const auto& [key, tally] : tallies) {
    // With three objects, a dimension tallied by two is dropped. An object not found by name still
    // counts in the size, so it blocks the inference altogether.
    if (tally.objects != static_cast<int>(objects.size())) continue;
    for (TMDQueryMember* sub : member.SubMembers) sub->MeasureLevels.AddLevel().LevelName = key + "." + tally.attribute;
  }
}

// The key of the level next finer than the attribute's own: the first level
// whose path extends the attribute's level path by one step, else the
// object's key; empty when that is the attribute itself.
std::string FinerLevelKey(TMDOAttribute& attribute) {
  TMDO& object = attribute.GetMDO();
  const std::string prefix = attribute.GetLevel().Path + ".";
  std::string key;
  TMDOLevelList& levels = object.GetLevels();
  for (int i = 0; i < levels.Count() && key.empty(); ++i) {
    const TMDOLevel& level = levels.Item(i);
    const bool child = !attribute.GetLevel().Path.empty() && level.Path.size() > prefix.size() &&
                       level.Path.compare(0, prefix.size(), prefix) == 0 &&
                       level.Path.find('.', prefix.size()) == std::string::npos;
    if (child) key = level.KeyAttribute;
  }
  TMDOAttribute* finer = key.empty() ? object.GetKeyAttribute() : object.Attributes->Find(key);
  if (!finer || finer == &attribute) return {};
  return object.FullName + "." + finer->FullName;
}

// A measure level of the member names the object (or one of its attributes).
bool NamesObject(const TMDQueryMember& member, const TMDO& object) {
  for (int i = 0; i < member.MeasureLevels.Count(); ++i) {
    const std::string& name = member.MeasureLevels.Item(i).LevelName;
    // Without a dot, find gives npos and the whole name is the head.
    const std::string head = name.substr(0, name.find('.'));
    if (SameTextAscii(head, object.FullName) || SameTextAscii(head, object.Name)) return true;
  }
  return false;
}

// An outer aggregate over inner values grouped as the query groups would
// only repeat them (the largest of one state total is that total): where a
// query dimension is its level's key, an inner aggregate whose grouping would
// be the query's own goes one level finer (the customer under the state). An
// inner aggregate with a grouping of its own ("{l: ~, produto.codigo}")
// keeps it.
void RefineToFinerLevels(TMDProcessor& query, TMDQueryMember& member) {
  const TStringList base = BaseLevels(query);
  // Chosen in a pass of its own, with record off so that the test writes nothing. Once a finer
  // level is added, a sub-member's grouping no longer equals the base, and a test inside the
  // second loop would miss the later dimensions.
  std::vector<TMDQueryMember*> refined;
  for (TMDQueryMember* sub : member.SubMembers)
    if (sub->IsFact() && sub->HasTildeLevel && SameStrings(OwnGroupingOf(query, *sub, false), base))
      refined.push_back(sub);
  for (TMDQueryMember* dimension : MembersOfKind(query, false)) {
    if (!dimension->IsGroupingMember() || dimension->Literal) continue;
    TMDOAttribute* attribute = query.Universe->FindAttribute(dimension->Expression, false);
    if (!attribute || !attribute->IsLevelKey()) continue;
    const std::string finer = FinerLevelKey(*attribute);
    if (finer.empty()) continue;
    // A sub-member that names the object keeps its choice. The level added here counts as naming
    // it too, so a second query dimension of the same object adds nothing more.
    for (TMDQueryMember* sub : refined)
      if (!NamesObject(*sub, attribute->GetMDO())) sub->MeasureLevels.AddLevel().LevelName = finer;
  }
}

}  // namespace

std::string QualifiedAttribute(TMDUniverse& universe, const TMDQueryMember& member) {
  // Tried in turn: the level key of a member that is not aggregated, the attribute its expression
  // names, then the expression as written, so that a computed dimension still has a name to
  // compare by.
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
  // Attributes of one level, such as a code and its caption, give the same name when the level has
  // a key, so grouping by either counts as the same grouping.
  if (!level.KeyAttribute.empty())
    if (TMDOAttribute* key = object.Attributes->Find(level.KeyAttribute))
      return object.FullName + "." + key->FullName;
  return object.FullName + "." + attribute.FullName;
}

TStringList OwnGroupingOf(TMDProcessor& query, TMDQueryMember& member, bool record) {
  TMDUniverse& universe = *query.Universe;
  TStringList names;
  // With a tilde level the list starts from the query's dimensions, less those replaced or out of
  // reach; without one it starts empty, and only the levels named in the last loop count.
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
      // A named level replaces the query's level of that object instead of joining it: with the
      // state in the query and "{l: ~, customer code}" on the member, the state is dropped here
      // and the code is added in the last loop.
      if (!Listed(named_objects, object)) names.push_back(name);
    }
    const bool nested = !member.SubMembers.empty() && member.NestedFunction && !member.RunningKind;
    // Only a nested aggregate without a parent infers. It also skips the relation test below,
    // because its fact sub-members are tested against their own objects when ComputeMeasureLevels
    // reaches them.
    const bool infers = nested && !member.ParentMember;
    // Must come before the refinement: the levels added here change the sub-members' grouping,
    // which RefineToFinerLevels compares with the base.
    if (infers && record) InferCommonDimensions(universe, member);
    // Also a nested aggregate inside an expression ("max(sum(x)) / sum(x)").
    if (nested && record) RefineToFinerLevels(query, member);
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
            CheckFactNamed(query, *own, *other);
            if (record) {
              // HasExcluded can then answer for each attribute of this object, since it compares
              // only the part before the dot.
              TMDMeasureLevel& excluded = member.MeasureLevels.AddLevel();
              excluded.LevelName = other->FullName;
              excluded.Exclude = true;
            }
            continue;
          }
        }
        // Names of the member's own object stay, and so do names that resolve to no attribute, as
        // there is no object to test.
        kept.push_back(name);
      }
      names = kept;
    }
  }
  // Levels apply in their order: an exclusion removes only what the list holds at that point, so a
  // level of the same object that comes after it stays.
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
      // Exclusion works on whole objects: each entry's object is compared with the excluded name,
      // so all grouped attributes of that object go at once.
      std::erase_if(names, [&](const std::string& entry) { return SameTextAscii(ObjectOfName(universe, entry), name); });
    }
  }
  return SortedUnique(names);
}

void ComputeMeasureLevels(TMDProcessor& query, TMDQueryMember& member) {
  // A filled base list marks the member as done, so a second call does not add the inferred and
  // excluded levels again.
  if (member.PlannedBaseLevels.Count() > 0) return;
  const TStringList base = BaseLevels(query);
  const TStringList own = OwnGroupingOf(query, member, true);
  StoreNames(base, member.PlannedBaseLevels);
  StoreNames(own, member.PlannedLevels);
  member.LevelsDiffer = !SameStrings(base, own);
  for (TMDQueryMember* sub : member.SubMembers) {
    if (!sub->IsFact()) continue;
    ComputeMeasureLevels(query, *sub);
    // In a plain expression one differing part makes the whole differ. Under a nested function the
    // inner aggregates are meant to group finer, as RefineToFinerLevels arranges, so only the
    // member's own two lists count.
    if (!member.NestedFunction) member.LevelsDiffer = member.LevelsDiffer || sub->LevelsDiffer;
  }
}

}  // namespace kuv::MDModel
