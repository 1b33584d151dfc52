#include "dimmod/md_level_publish.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "dimmod/md_aggregates.h"
#include "dimmod/md_attribute.h"
#include "dimmod/md_level_select.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_outrigger.h"
#include "dimmod/md_measure_grouping.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relation_sides.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_tables_list.h"
#include "dimmod/md_tables_schema.h"
#include "dimmod/md_universe.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

namespace {

// Weight of the joins to a level aggregated at a grouping of its own: the
// join search takes them last.
constexpr int32_t kGroupedLevelWeight = -300;

bool HasZeroSide(const TMDORelationsList& relations) {
  for (int i = 0; i < relations.Count(); ++i)
    if (relations.Item(i).Cardinality.find('0') != std::string::npos) return true;
  return false;
}

// The member's own measure levels make it a grand total (whatever level it
// is computed at inside the sub-level).
bool IsTopLevelEntry(const TMDMeasureLevelList& levels) {
  return levels.Count() == 1 && levels.Item(0).LevelName == "_top";
}

TMDO& NewPublishedObject(TMDUniverse& universe, const TMDProcessor& level) {
  const std::string name = level.Name();
  auto object = std::make_unique<TMDO>(&universe, "", name, name);
  object->FileBaseName = name;
  object->MDOType = mtFact;
  object->Temporary = true;
  object->Loaded = true;
  if (!object->Levels->FindLevel("")) object->Levels->AddLevel();
  TTablesSchema& table = object->Tables->AddTable();
  table.TableName = "#replace(" + name + ")";
  table.Key = object->Key + "%" + table.TableName;
  TMDO& added = *object;
  universe.Objects->AddMDO(object.release());
  return added;
}

void RelatePublished(TMDProcessor& query, TMDProcessor& level, TMDO& published, const TStringList& facts) {
  TMDUniverse& universe = *level.Universe;
  const std::string name = level.Name();
  for (TMDQueryMember* member : level.Members) {
    if (member->IsFact() || !member->IsGroupingMember() || member->AttributeName.empty()) continue;
    TMDOAttribute* attribute = universe.FindAttribute(member->ObjectName + "." + member->AttributeName, false);
    if (!attribute) continue;
    TMDO& candidate = attribute->GetMDO();
    TMDORelation& relation = universe.Relations->AddRelation();
    // A level at the query's own grain joins through the attributes it groups
    // by, keys or not; its reader keeps one row per group.
    relation.Optional = !level.OwnGrain && (member->Degenerate || !member->LevelKey);
    relation.LeftEnd().Name = published.Key + "." + member->ColumnName;
    relation.LeftEnd().EndKind = 1;
    relation.RightEnd().Name = candidate.Key + "." + attribute->FullName;
    relation.RightEnd().EndKind = 0;
    if (!level.OwnGrouping && !member->OptionalJoin &&
        !OptionalPath(query, member->ObjectName, member->AttributeName, facts)) {
      relation.Cardinality = "1-1";
    } else {
      relation.Cardinality = level.OwnGrouping ? "0-1" : "1-N";
      relation.Weight = kGroupedLevelWeight;
      relation.Grouped = level.OwnGrouping;
    }
    relation.Transient = true;
    universe.RegisterRelation(relation);
  }
}

}  // namespace

void LevelAsObject(TMDProcessor& query, TMDProcessor& level) {
  TMDUniverse& universe = *level.Universe;
  TMDO* object = universe.Objects->FindByName(level.Name());
  const bool created = !object;
  if (created) object = &NewPublishedObject(universe, level);
  object->OwnGrouping = level.OwnGrouping;
  bool any_fact = false;
  bool all_top = true;
  TTablesSchema& table = object->Tables->Item(0);
  table.Clear();
  table.FieldsLoaded = true;
  TStringList facts;
  for (bool fact : {false, true})
    for (TMDQueryMember* member : level.Members) {
      if (member->IsFact() != fact || member->ParentMember) continue;
      table.AddField(member->ColumnName, member->DataType, member->DataSize, member->DataDecimals);
      if (!fact) continue;
      any_fact = true;
      all_top = all_top && IsTopLevelEntry(member->MeasureLevels);
      if (!member->ObjectName.empty()) facts.push_back(member->ObjectName);
    }
  object->GlobalLevel = any_fact && all_top;
  object->BuildAttributesFromTables();
  if (created) RelatePublished(query, level, *object, facts);
}

bool OptionalPath(TMDProcessor& query, const std::string& objectName, const std::string& attributeName,
                  const TStringList& factObjects) {
  TMDUniverse& universe = *query.Universe;
  TMDO* object = universe.Objects->FindByAlias(objectName);
  if (!object) return false;
  if (object->Outrigger) {
    const TMDORelationsList& relations = *object->Outrigger->Relations;
    for (int i = 0; i < relations.Count(); ++i) {
      const std::string& cardinality = relations.Item(i).Cardinality;
      if (cardinality.size() > 2 && (cardinality[2] == 'N' || cardinality[2] == '0')) return true;
    }
    return false;
  }
  for (const std::string& name : factObjects) {
    if (name.empty() || SameTextAscii(name, objectName)) continue;
    TMDO* other = universe.Objects->FindByAlias(name);
    if (!other) continue;
    TMDORelationsList found(&universe, false);
    universe.FindRelations(object->Name, other->Name, object->FullName, other->FullName, found, nullptr, 0,
                           &query.MeasureLevels);
    if (HasZeroSide(found)) return true;
  }
  TMDOAttribute* attribute = object->Attributes->Find(attributeName);
  TMDOAttribute* key = object->GetKeyAttribute();
  if (!attribute || !key) return false;
  TMDORelationsList tables(&universe, true);
  object->CollectTableRelations({attribute->TableKey, key->TableKey}, tables, nullptr, TStringList());
  return HasZeroSide(tables);
}

namespace {

// A fact joined to a dimension the query groups by through attributes other
// than the dimension's key (monthly targets beside a daily calendar) is kept
// above that key: grouped by the key, each of its rows would repeat once per
// key value (a month's target once per day).
bool KeptAboveGroupedKeys(const TMDQueryMember& member) {
  TMDProcessor& query = member.Processor();
  TMDUniverse& universe = *query.Universe;
  TMDO* fact = universe.Objects->FindByAlias(member.ObjectName);
  if (!fact || fact->Temporary || fact->GetMDOType() != mtFact) return false;
  TMDORelationsList& relations = fact->GetRelations();
  for (TMDQueryMember* dim : MembersOfKind(query, false)) {
    if (!dim->IsGroupingMember()) continue;
    TMDO* object = universe.Objects->FindByAlias(dim->ObjectName);
    TMDOAttribute* key = object && object != fact ? object->GetKeyAttribute() : nullptr;
    if (!key) continue;
    for (int r = 0; r < relations.Count(); ++r) {
      const auto [own, other] = SidesFrom(relations.Item(r), fact->Key);
      if (SameTextAscii(other.ObjectKey, object->Key) && !SameTextAscii(other.AttributeName, key->Name)) return true;
    }
  }
  return false;
}

}  // namespace

bool HasGroupingEntry(const TMDQueryMember& member) {
  for (int i = 0; i < member.MeasureLevels.Count(); ++i)
    if (!member.MeasureLevels.Item(i).Direction.empty()) return true;
  return false;
}

// Averages, distinct counts, lists and the parts of a union; a measure with
// grouping entries, which counts the facts at each group's extreme; and a
// fact kept above the keys of the dimensions the query groups by.
// An aggregate inside a nested expression keeps the level keys: the outer
// aggregate combines its values per key.
bool ReadsAtOwnGrain(const TMDQueryMember& member) {
  if (member.LevelsDiffer || member.IsGrandTotal()) return false;
  const uint8_t kind = member.AggregateKind;
  const bool uncombinable = kind == akCountDistinct || kind == akAvg || kind == akList;
  // An outer aggregate that cannot be combined again is taken at the
  // query's grouping, over the level keys its inner aggregates keep.
  if (!member.SubMembers.empty()) return member.NestedFunction && !member.ParentMember && uncombinable;
  // An operand of an expression over measures is combined again in the
  // level that computes the expression, unless it cannot be.
  if (member.ParentMember && !member.UnionPart) return !member.ParentMember->NestedFunction && uncombinable;
  return !member.UnionParts.empty() || member.UnionPart || uncombinable || HasGroupingEntry(member) ||
         KeptAboveGroupedKeys(member);
}

void AddLevelDimensions(TMDProcessor& query, TMDProcessor& level, TMDQueryMember& member) {
  level.OwnGrain = ReadsAtOwnGrain(member);
  if (level.OwnGrain) {
    for (TMDQueryMember* own : MembersOfKind(query, false)) {
      if (!own->IsGroupingMember() || own->Literal || IsBlobLike(own->DataType)) continue;
      TMDQueryMember& dim = level.AddDimMember();
      dim.SetExpression(own->Expression);
      dim.ColumnName = own->ColumnName;
      dim.Visible = own->Visible;
    }
    return;
  }
  for (const std::string& name : OwnGroupingOf(query, member, false)) {
    if (level.FindMemberByExpression(name)) continue;
    TMDQueryMember& dim = level.AddDimMember();
    dim.SetExpression(name);
    if (TMDQueryMember* own = query.FindMemberByAttribute(name)) {
      dim.ColumnName = own->ColumnName;
      dim.Visible = own->Visible;
    }
  }
}

namespace {

// The current object of the level's fact query object named by the member's value.
TMDO& GroupingFact(TMDProcessor& level, const TMDQueryMember& member, std::string& factName) {
  std::string attribute;
  level.Universe->DecodeExpression(member.ValueText, factName, attribute, false);
  TMDQueryObj* fact = level.FactObjects.FindByName(factName);
  if (!fact || !fact->Current) throw Exception("Error! Fact " + factName + " not found in Sub MDQuery");
  return *fact->Current;
}

// The attribute a grouping entry compares, as "object.attribute": an
// attribute the fact reaches through one of its relations becomes the
// fact's own attribute at that relation.
std::string FilteredAttribute(TMDUniverse& universe, TMDO& fact, const std::string& entryName) {
  std::string object, attribute;
  universe.DecodeExpression(entryName, object, attribute, false);
  TMDORelationsList& relations = fact.GetRelations();
  for (int r = 0; r < relations.Count(); ++r) {
    const auto [own, other] = SidesFrom(relations.Item(r), fact.Key);
    if (SameTextAscii(other.AttributeName, attribute) && SameTextAscii(other.ObjectKey, object + "$" + object))
      return fact.FullName + "." + own.AttributeName;
  }
  return object + "." + attribute;
}

// The grouping level's dimensions of the query's dimension members whose
// object a grouping entry compares; the fact's keys to those objects are
// then no dimensions of their own.
void AddComparedDimensions(TMDProcessor& query, TMDProcessor& level, TMDProcessor& g, const TMDQueryMember& member,
                           TStringList& keys) {
  TMDUniverse& universe = *level.Universe;
  const TMDMeasureLevelList& levels = member.MeasureLevels;
  for (TMDQueryMember* dim : query.Members) {
    if (dim->IsFact()) continue;
    for (int i = 0; i < levels.Count(); ++i) {
      const TMDMeasureLevel& entry = levels.Item(i);
      std::string object, attribute;
      universe.DecodeExpression(entry.LevelName, object, attribute, false);
      if (entry.Direction.empty() || !SameTextAscii(object, dim->ObjectName)) continue;
      if (!g.FindMemberByExpression(dim->Expression)) {
        TMDQueryMember& copy = g.AddDimMember();
        copy.SetExpression(dim->Expression);
        copy.ColumnName = dim->ColumnName;
      }
      std::string fact_name;
      TMDO& fact = GroupingFact(level, member, fact_name);
      TMDORelationsList& relations = fact.GetRelations();
      for (int r = 0; r < relations.Count(); ++r) {
        const auto [own, other] = SidesFrom(relations.Item(r), fact.Key);
        TMDO* target = universe.Objects->FindByKey(other.ObjectKey);
        if (!target || !SameTextAscii(target->FullName, dim->ObjectName)) continue;
        std::erase_if(keys, [&](const std::string& key) { return SameTextAscii(key, fact_name + "." + own.AttributeName); });
      }
    }
  }
}

// The grouping level's extreme joins the level's rows of the compared
// attribute: the level keeps the facts at the extreme of their group.
void RelateExtreme(TMDUniverse& universe, const TMDProcessor& g, const TMDQueryMember& extreme,
                   const std::string& filtered) {
  TMDOAttribute& attribute = *universe.FindAttribute(filtered, true);
  TMDORelation& relation = universe.Relations->AddRelation();
  relation.LeftEnd().Name = g.Name() + "$" + g.Name() + "." + extreme.ColumnName;
  // By its object's key, so that the relation is one of that object's own.
  relation.RightEnd().Name = attribute.GetMDO().Key + "." + attribute.FullName;
  relation.Cardinality = "1-1";
  relation.Transient = true;
  universe.RegisterRelation(relation);
}

}  // namespace

void GroupingLevel(TMDProcessor& query, TMDProcessor& level, TMDQueryMember& member) {
  if (!HasGroupingEntry(member)) return;
  if (member.NestedFunction) throw Exception("Can not create a Grouping Measure in nested expressions");
  TMDUniverse& universe = *level.Universe;
  LevelSelect(level);
  std::string fact_name;
  TMDO& fact = GroupingFact(level, member, fact_name);
  auto grouping = std::make_unique<TMDProcessor>();
  TMDProcessor& g = *grouping;
  g.JoinCompilation(query);
  g.NoFilter = query.NoFilter;
  g.SetName("flt_" + level.Name() + "_" + member.ColumnName);
  g.SharedPrompts = &query.EffectivePrompts();
  AddLevelDimensions(query, g, member);
  TStringList keys;
  for (TMDQueryMember* dim : g.Members)
    if (!dim->IsFact()) AddSorted(keys, dim->ObjectName + "." + dim->AttributeName);
  std::vector<std::pair<TMDQueryMember*, std::string>> extremes;
  const TMDMeasureLevelList& levels = member.MeasureLevels;
  for (int i = 0; i < levels.Count(); ++i) {
    const TMDMeasureLevel& entry = levels.Item(i);
    if (entry.Direction.empty() || g.FindMemberByExpression(entry.LevelName)) continue;
    if (entry.Direction != ">" && entry.Direction != "<") throw Exception("Grouping " + entry.Direction + " not supported");
    const std::string filtered = FilteredAttribute(universe, fact, entry.LevelName);
    TMDQueryMember& extreme = g.AddFactMember();
    extreme.SetExpression(std::string(entry.Direction == ">" ? "max(" : "min(") + filtered + ")");
    extremes.emplace_back(&extreme, filtered);
    if (level.FindMemberByExpression(filtered)) continue;
    // Not a column: it links the compared object to the grouping level, also
    // in the level's own build, whose clean-up drops what analysis added.
    TMDQueryMember& dim = level.AddDimMember();
    dim.SetExpression(filtered);
    dim.Derived = true;
    dim.Visible = dim.TopLevel = false;
  }
  AddComparedDimensions(query, level, g, member, keys);
  for (const std::string& key : keys) {
    if (g.FindMemberByExpression(key)) continue;
    TMDQueryMember& dim = g.AddDimMember();
    dim.SetExpression(key);
    dim.AggregateKind = 0;
    dim.ColumnName = g.Translate(key);
  }
  // A level's own build makes its grouping level again: the object and its
  // relations stay from the first time.
  const bool published = universe.Objects->FindByName(g.Name()) != nullptr;
  LevelAsObject(query, g);
  if (!published)
    for (const auto& [extreme, filtered] : extremes) RelateExtreme(universe, g, *extreme, filtered);
  TMDQueryMember* first_dim = nullptr;
  for (TMDQueryMember* m : g.Members)
    if (!m->IsFact() && !first_dim) first_dim = m;
  // It draws the grouping level into the level's select (a published
  // level's attributes are named after its columns); the level's column is
  // the member's own, so this one is no column.
  if (first_dim) {
    TMDQueryMember& count = level.AddFactMember();
    count.SetExpression("count(" + g.Name() + "." + first_dim->ColumnName + ")");
    count.AutoAdded = true;
  }
  level.Preparation = std::move(grouping);
}

}  // namespace kuv::MDModel
