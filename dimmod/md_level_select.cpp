/*
 * Builds the SQL select of one level. Bind registers the objects the members read, links
 * dimensions to facts and settles the flags that the later steps go by, so it has to run first.
 * ReadFact then gathers tables, relations and conditions fact by fact, and SelectText writes them
 * out. In a wrapped level each fact is read in a select of its own, joined by union all under the
 * outer select; otherwise the facts pile up in the shared relations_, tables_ and where_, and the
 * last one writes the single select. Results also stay on the level itself, such as its
 * FactObjects, Tables, FromText and SelectColumns.
 */
#include "dimmod/md_level_select.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "dimmod/md_aggregates.h"
#include "dimmod/md_attribute.h"
#include "dimmod/md_condition.h"
#include "dimmod/md_condition_tree.h"
#include "dimmod/md_join_filters.h"
#include "dimmod/md_join_tree.h"
#include "dimmod/md_member_sql.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_object_conditions.h"
#include "dimmod/md_operators.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_redundant_links.h"
#include "dimmod/md_references.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relation_sides.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_string_sets.h"
#include "dimmod/md_tables_list.h"
#include "dimmod/md_tables_schema.h"
#include "dimmod/md_universe.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/expr/expr_text.h"

namespace kuv::MDModel {

namespace {

// Such members do not help decide which facts the level reads. ChooseFactWithoutFacts leaves out
// kind 15 alone, so a blob column can still name the object of a level without facts.
bool Skipped(const TMDQueryMember& member) { return IsBlobLike(member.DataType) || member.AggregateKind == 15; }

// An empty filter lets all columns through. The inner selects of a wrapped level pass always as
// true, because the outer select also groups by columns that the filter drops from its output.
bool Allowed(const TMDProcessor& level, const TMDQueryMember& member, bool always) {
  return always || level.ColumnFilter.empty() || Listed(level.ColumnFilter, member.ColumnName);
}

// An object serves for one Build: text_ and written_selects_ grow and the flags carry over, so a
// second Build on the same object would append to the text of the first.
class TLevelSelect {
 public:
  explicit TLevelSelect(TMDProcessor& level) : level_(level), universe_(*level.Universe), relations_(&universe_, false) {}
  std::string Build();

 private:
  void Bind();
  void CollectMandatory(const TMDConditionList& list);
  void RegisterExpression(const std::string& text, bool asFact);
  void RegisterGrandTotals();
  void ChooseFactWithoutFacts();
  void LinkFact(TMDQueryObj& fact);
  void BindMembers();
  void SortFacts();
  void ReadFact(TMDQueryObj& fact, bool first, bool last);
  void CollectLevelRelations(TMDQueryObj& fact, TStringList& factTables);
  void AddTableRelations(TMDO& object, const TStringList& tables, const std::string& owner);
  void WeighRelations(TMDQueryObj& fact);
  void CheckTables();
  void FanOutTest(const TStringList& summedTables);
  std::string SelectText(TMDQueryObj& fact, const std::string& from, const std::string& where,
                         const std::string& having);
  bool JoinsThroughNonKey(TMDO& published);
  bool RepeatsAddedRows(const TMDQueryObj& fact);
  TStringList ComputedColumns(const std::function<std::string(TMDQueryMember&)>& copySql);
  std::string OuterSelect(std::string& groupBy, std::string& having);
  bool GrandTotalAsDimension(const TMDQueryMember& member) const {
    return grand_totals_as_dimensions_ && member.IsGrandTotal();
  }
  // An object's key holds its full name before the dollar sign, so the key "Cliente$Cliente" is
  // looked up as "CLIENTE".
  bool IsMandatory(const std::string& objectKey) const { return mandatory_.count(UpperCaseAscii(BeforeDollar(objectKey))) > 0; }

  TMDProcessor& level_;
  TMDUniverse& universe_;
  TMDORelationsList relations_;
  // Table keys, an object's key and the table name with "%" between them; BeforePercent gives back
  // the owner.
  TStringList tables_;
  std::set<std::string> mandatory_;  // full names, upper case
  // Stays false when ChooseFactWithoutFacts can only give the level an empty fact object; the
  // steps that need a real fact, such as the fan-out test, are then passed over.
  bool has_facts_ = false;
  // Some expression combines columns of several objects, so its facts have to meet in one select
  // and the level is not wrapped.
  bool mixed_ = false;
  bool merged_ = false;
  // Each fact gets a plain select of its own and the outer select aggregates over their union.
  bool wrapped_ = false;
  // A member needs a view and the database offers it: there is then an outer select even around a
  // single inner one.
  bool view_member_ = false;
  // Raised by CollectLevelRelations when a dimension that is read has no relation to the fact;
  // ReadFact then writes the level's conditions into the selects of a wrapped level too. It is not
  // lowered again for later facts.
  bool unlinked_dimension_ = false;
  // Grand totals were registered among the dimensions, so BindMembers ties them to no fact.
  bool grand_totals_as_dimensions_ = false;
  int written_selects_ = 0;
  std::string where_;
  std::string having_;
  std::string text_;
};

// Collects the objects that must have a row for the conditions to hold, so that optional joins to
// them can become "1-1". Under an "or" no single condition has to hold, so such a list gives
// nothing; an "or" in a nested list stops that nested list alone.
void TLevelSelect::CollectMandatory(const TMDConditionList& list) {
  // The whole list is looked through before anything is inserted, so an "or" at its end also keeps
  // the conditions before it out.
  for (int i = 0; i < list.Count(); ++i)
    if (list.Item(i).Logical() == loOr) return;
  for (int i = 0; i < list.Count(); ++i) {
    const TMDCondition& condition = list.Item(i);
    if (condition.Conditions().Count() > 0) {
      CollectMandatory(condition.Conditions());
      continue;
    }
    const uint8_t op = condition.Comparison();
    if (condition.AttributeInfo.Kind != 1 || op == 9 || op == 10) continue;
    if (condition.ValueInfo.Kind != 1 && condition.ValueInfo.Kind != 3) continue;
    // An attribute the universe does not know is passed over here, while RegisterExpression asks
    // for it as required.
    if (TMDOAttribute* attribute = universe_.FindAttribute(condition.Attribute(), false))
      mandatory_.insert(UpperCaseAscii(attribute->GetMDO().FullName));
  }
}

// Enters the attributes an expression names under their objects, as facts or as dimensions of the
// level. LinkFact later chooses among the candidate objects by these attribute lists, so an
// attribute missing here would not count in that choice.
void TLevelSelect::RegisterExpression(const std::string& text, bool asFact) {
  std::string first_object;
  TStringList names;
  bool nested = false, aggregates = false;
  universe_.FindNestedAggregates(text, names, nested, aggregates);
  for (const std::string& name : names) {
    TMDOAttribute* attribute = universe_.FindAttribute(name, true);
    TMDO& object = attribute->GetMDO();
    auto add = [&](TMDQueryObjList& list) { AddSorted(list.FindOrAdd(&level_, object.Name).Attributes, attribute->FullName); };
    if (asFact) {
      add(level_.FactObjects);
      // A measure taken on a dimension object needs that object on both sides: as a fact to read
      // and as a dimension to link with the level's other facts.
      if (object.GetMDOType() == mtDim) add(level_.DimObjects);
    } else {
      add(level_.DimObjects);
      // In a level without measures, a fact's own column read as a dimension makes its object the
      // level's fact, and Bind then has no need of ChooseFactWithoutFacts.
      if (level_.FactMembers.empty() && (attribute->IsDegenerateNonKey() || object.GetMDOType() == mtFact))
        add(level_.FactObjects);
    }
    // Compares a name's object with that of the name before it, which is enough: if any two
    // objects differ, some neighbours do. With aggregates reported, "sum(Venda.Valor) /
    // sum(Meta.Valor)" sets mixed_ at its second name, as Venda is not Meta.
    if ((aggregates || (asFact && level_.PlanLevel > 0)) && !first_object.empty() &&
        !SameTextAscii(first_object, object.FullName))
      mixed_ = true;
    first_object = object.FullName;
  }
}

// Grand totals read the facts the level reads for its other measures as
// dimensions; alone they are the level's facts. Levels a member excludes
// are excluded for the level.
void TLevelSelect::RegisterGrandTotals() {
  bool all_grand = true;
  for (TMDQueryMember* member : level_.Members)
    if (member->IsFact()) all_grand = all_grand && member->IsGrandTotal();
  // Depends on the ordinary measures having been registered before: if they gave the level no fact
  // object, the grand totals have to supply it.
  const bool as_facts = level_.FactObjects.Count() == 0 || all_grand;
  for (TMDQueryMember* member : level_.Members) {
    if (!member->IsFact() || Skipped(*member) || !member->IsGrandTotal()) continue;
    RegisterExpression(member->Expression, as_facts);
    grand_totals_as_dimensions_ = grand_totals_as_dimensions_ || !as_facts;
  }
  TMDMeasureLevelList& excluded = level_.MeasureLevels;
  // A level name already in the list, in whatever role, is not added again, so two members that
  // exclude the same level leave one entry. The relation search is later steered by this list.
  auto lacks = [&](const std::string& name) {
    for (int i = 0; i < excluded.Count(); ++i)
      if (SameTextAscii(excluded.Item(i).LevelName, name)) return false;
    return true;
  };
  for (TMDQueryMember* member : level_.Members) {
    if (!member->IsFact()) continue;
    for (int i = 0; i < member->LevelOverrides.Count(); ++i) {
      const TMDMeasureLevel& entry = member->LevelOverrides.Item(i);
      if (!entry.Exclude || !lacks(entry.LevelName)) continue;
      TMDMeasureLevel& added = excluded.AddLevel();
      added.LevelName = entry.LevelName;
      added.Exclude = true;
    }
  }
}

// Gives a level without fact objects something to read from. Fewer than two dimension objects need
// no real fact. With more, the fact is the first object of type fact that stands before the dot in
// a dimension's name, else the first name part that all dimensions share; failing both, the
// dimensions cannot be joined and it throws.
void TLevelSelect::ChooseFactWithoutFacts() {
  for (TMDQueryMember* member : level_.Members)
    if (!member->IsFact() && member->AggregateKind != 15) RegisterExpression(member->Expression, false);
  TMDQueryObjList& dims = level_.DimObjects;
  // Holds a name while all dimensions so far agree up to the dot. "Venda.Data" then
  // "Venda.Cliente" leaves "Venda.Cliente", cut to "Venda" below; "Cliente" then "Produto" clears
  // it, and once empty it matches no later name either.
  std::string prefix = dims.Count() > 0 ? dims.Item(0).Name : std::string();
  for (int i = 0; i < dims.Count(); ++i) {
    TMDQueryObj& dim = dims.Item(i);
    if (!SameTextAscii(prefix.substr(0, prefix.find('.')), dim.Name.substr(0, dim.Name.find('.')))) prefix.clear();
    // Moves through the candidate objects of this name until one has all the attributes asked of
    // it.
    while (!dim.CurrentHasAttributes())
      if (!dim.Next()) throw Exception("No compatible object for " + dim.Name);
    if (!prefix.empty()) prefix = dim.Name;
  }
  if (dims.Count() < 2) {
    level_.FactObjects.AddEmpty(&level_);
  } else {
    std::string fact;
    for (int i = 0; i < dims.Count() && fact.empty(); ++i) {
      const std::string& name = dims.Item(i).Name;
      const size_t dot = name.find('.');
      if (dot == std::string::npos) continue;
      TMDO* object = universe_.Objects->FindByAlias(name.substr(0, dot));
      if (object && object->GetMDOType() == mtFact) fact = name.substr(0, dot);
    }
    if (fact.empty()) fact = prefix.substr(0, prefix.find('.'));
    if (fact.empty())
      throw Exception(std::string("Uma consulta sem fatos não pode misturar dimensões:"_w) + dims.Names());
    TMDQueryObj& added = level_.FactObjects.FindOrAdd(&level_, fact);
    TMDO* object = universe_.Objects->FindByAlias(fact);
    // No member reads this fact by itself, so an attribute of its own is registered for LinkFact
    // to choose its object by.
    if (object && object->GetAttributes().Count() > 0) AddSorted(added.Attributes, object->Attributes->Item(0).FullName);
    has_facts_ = true;
  }
  // Both branches above leave a fact object, so Item(0) exists. For an empty fact this is the one
  // place that fills Objects, as LinkFact is not run for it; for a real fact LinkFact clears and
  // fills the list again.
  for (int i = 0; i < dims.Count(); ++i)
    if (dims.Item(i).Current) level_.FactObjects.Item(0).Objects.push_back(dims.Item(i).Current);
}

// Looks for a candidate object of the fact that has all its attributes and that the dimensions can
// be linked to. When a dimension fails, the fact moves to its next candidate and the whole pass is
// repeated, since links found for the former candidate say nothing about the new one. It ends in
// an exception when the candidates run out.
void TLevelSelect::LinkFact(TMDQueryObj& fact) {
  TMDQueryObjList& dims = level_.DimObjects;
  for (bool again = true; again;) {
    again = false;
    fact.Objects.clear();
    // Attributes read as dimensions from the fact's own object count as well, so that the chosen
    // candidate has them too.
    for (int i = 0; i < dims.Count(); ++i)
      if (SameTextAscii(dims.Item(i).Name, fact.Name))
        for (const std::string& attribute : dims.Item(i).Attributes) AddSorted(fact.Attributes, attribute);
    while (!fact.CurrentHasAttributes()) {
      if (fact.Next()) continue;
      std::string attributes;
      for (const std::string& attribute : fact.Attributes) attributes += (attributes.empty() ? "" : ",") + attribute;
      throw Exception(std::string("Não foi possível encontrar um objeto "_w) + fact.Name +
                      std::string(" compatível com os atributos: "_w) + attributes + " ligado a:\r\n" + dims.Names());
    }
    for (int i = 0; i < dims.Count(); ++i) {
      TMDQueryObj& dim = dims.Item(i);
      // Taken anew for each dimension, because a failed link further down has already moved
      // fact.Current on.
      TMDO& current = *fact.Current;
      const bool related = dim.Current == &current || dim.SelectFor(&current);
      // A published level accepts a dimension it has no relation to: the dimension falls back to a
      // candidate chosen without regard to the fact, and CollectLevelRelations later notes the
      // missing link.
      if (related || current.Temporary) {
        if (!related && !dim.SelectFor(nullptr)) throw Exception("No compatible object for " + dim.Name);
        // A dimension of which nothing but the join attributes is read need not be joined. This is
        // a first guess: CollectLevelRelations decides again from what the members read.
        if (SuppressedDimension(*dim.Current, current) && SameStrings(dim.Attributes, dim.JoinAttributes))
          fact.SuppressedDims.Add(dim.Current->FullName, 1);
        fact.Objects.push_back(dim.Current);
      } else if (dim.Current->GlobalLevel) {
        // A published level made up of grand totals is not split by any dimension, so a missing
        // relation to the fact is no reason to reject the candidate.
        fact.Objects.push_back(dim.Current);
      } else {
        if (!fact.Next())
          throw Exception(std::string("Não foi possível encontrar uma ligação entre '"_w) + fact.Name + "' e '" +
                          dim.Name + "'");
        // The rest of this pass runs on with the new candidate, but its result is thrown away when
        // the loop starts over and clears Objects.
        again = true;
      }
    }
  }
}

// Ties measures to the fact that supplies their object, and dimensions to the facts in turn, so
// they end up bound to the last one until ReadFact binds them again. Aggregated starts true and
// one member that cannot be aggregated turns it off for the whole level.
void TLevelSelect::BindMembers() {
  level_.Aggregated = true;
  for (int f = 0; f < level_.FactObjects.Count(); ++f) {
    TMDQueryObj& fact = level_.FactObjects.Item(f);
    for (TMDQueryMember* member : level_.Members) {
      if (!member->IsFact() || member->AggregateKind == 15 || member->Literal || GrandTotalAsDimension(*member)) continue;
      const bool bound_here = fact.Current && (fact.ObjectFor(member->ObjectName) == fact.Current);
      // An expression over several objects may belong to no single fact; in a merged select or a
      // subquery it is bound all the same.
      if (!bound_here && !((merged_ || level_.IsSubQuery) && member->IsExpression)) continue;
      member->Bind(&fact);
      if (member->AggregateKind == 0) level_.Aggregated = level_.Aggregated && member->Aggregatable;
    }
    for (TMDQueryMember* member : level_.Members) {
      if (member->IsFact()) continue;
      if (!(member->FromOtherObject && level_.NoLevelConditions)) member->Unbind();
      member->Bind(&fact);
      if (member->MDO) level_.Aggregated = level_.Aggregated && member->Aggregatable;
    }
  }
  // The loop above skipped these members, so they are bound here, to no fact.
  for (TMDQueryMember* member : level_.Members)
    if (member->IsFact() && (member->Literal || member->AggregateKind == 15 || GrandTotalAsDimension(*member)))
      member->Bind(nullptr);
}

// Clears what an earlier run left on the level before registering anything, since a level can go
// through this more than once: GroupingLevel runs LevelSelect to learn the fact objects ahead of
// the level's own build.
void TLevelSelect::Bind() {
  for (TMDQueryMember* member : level_.Members) {
    member->Unbind();
    member->Reset();
  }
  level_.MeasureLevels.Clear();
  level_.Lookups.clear();
  // Loops over a copy, since a member that the analysis adds to the level would invalidate a loop
  // over the list itself.
  const std::vector<TMDQueryMember*> members = level_.Members;
  for (TMDQueryMember* member : members)
    if (member->IsFact() && member->Conditions.Count() > 0)
      AnalyseConditions(level_, member->Conditions, false, true, false);
  PrepareConditions(level_);
  CollectMandatory(level_.ConditionTree);
  level_.Tables.Clear();
  level_.DimObjects.Clear();
  level_.FactObjects.Clear();
  level_.FactObjects.MultipleFacts = false;
  // Ordinary measures come before grand totals, which ask whether the level already has a fact,
  // and dimensions come last.
  for (TMDQueryMember* member : level_.Members)
    if (member->IsFact() && !Skipped(*member) && !member->IsGrandTotal()) RegisterExpression(member->Expression, true);
  RegisterGrandTotals();
  for (TMDQueryMember* member : level_.Members)
    if (!member->IsFact() && !Skipped(*member)) {
      RegisterExpression(member->Expression, false);
      view_member_ = view_member_ || (member->NeedsView && (universe_.Capabilities->Views & 1));
    }
  has_facts_ = level_.FactObjects.Count() > 0;
  if (!has_facts_) ChooseFactWithoutFacts();
  if (has_facts_)
    for (int f = 0; f < level_.FactObjects.Count(); ++f) LinkFact(level_.FactObjects.Item(f));
  // A level with a grouping level reads it in one select with the facts it
  // filters, joined on the extreme value.
  const bool filtered = level_.Preparation != nullptr;
  // MergeFacts alone is not enough for several facts: with NoLevelConditions set they are merged
  // only if an expression mixes objects or a grouping level filters them.
  merged_ = level_.MergeFacts && (level_.FactObjects.Count() <= 1 || !level_.NoLevelConditions || mixed_ || filtered);
  level_.FactObjects.MultipleFacts = merged_ && level_.FactObjects.Count() > 1;
  BindMembers();
  // Two facts with NoLevelConditions set give false, so the level is wrapped unless mixed_ or
  // filtered forbids it. One fact whose members can all be aggregated gives true and needs no
  // outer select, unless its rows are repeated.
  const bool single_select = level_.Aggregated && (level_.FactObjects.Count() < 2 || !level_.NoLevelConditions);
  // A level whose rows the joins repeat is read in a select of its own,
  // which keeps one row of each, under the outer select that aggregates.
  bool repeated = false;
  // Has to follow BindMembers, because the test compares the object each measure is bound to.
  for (int f = 0; f < level_.FactObjects.Count(); ++f) repeated = repeated || RepeatsAddedRows(level_.FactObjects.Item(f));
  wrapped_ = !((single_select && !repeated) || mixed_ || filtered);
  for (TMDQueryMember* member : level_.Members)
    if (member->IsFact()) view_member_ = view_member_ || (member->NeedsView && (universe_.Capabilities->Views & 1));
}

// Published levels after the others, own groupings after those without,
// then facts, unknown objects, dimensions.
void TLevelSelect::SortFacts() {
  auto rank = [](TMDO* object) {
    if (!object) return 0;
    const TMDOType type = object->GetMDOType();
    return type == mtFact ? 0 : type == mtUnknown ? 1 : 2;
  };
  // Tuples compare from left to right with false before true: an ordinary unknown object (false,
  // false, 1) comes before a published level (true, false, 0), and that before one with its own
  // grouping (true, true, 0).
  auto key = [&](const TMDQueryObj& fact) {
    TMDO* current = fact.Current;
    return std::tuple(current && current->Temporary, current && current->OwnGrouping, rank(current));
  };
  std::vector<int> order(static_cast<size_t>(level_.FactObjects.Count()));
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // Stable, so facts with equal keys keep the order in which they were registered.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return key(level_.FactObjects.Item(a)) < key(level_.FactObjects.Item(b));
  });
  level_.FactObjects.Reorder(order);
}

// Joins the tables of one object among themselves. A single table of an object without table
// relations has nothing to join; one table of an object that has them still goes through the
// search.
void TLevelSelect::AddTableRelations(TMDO& object, const TStringList& tables, const std::string& owner) {
  if (tables.size() < 2 && object.GetTableRelations().Count() == 0) return;
  TMDORelationsList found(&universe_, false);  // the relations it keeps move to relations_
  object.CollectTableRelations(tables, found, nullptr, level_.Transforms);
  for (int i = 0; i < found.Count(); ++i) {
    TMDORelation& relation = found.Item(i);
    TStringList read;
    for (TMDORelationField* end : {&relation.LeftEnd(), &relation.RightEnd()}) {
      // The path between two tables may run through a third that no member reads, so the tables at
      // both ends are added or the join would name a table missing from the from clause.
      FieldTables(level_, *end, read);
      for (const std::string& table : read) AddTable(tables_, table);
    }
  }
  AppendRelations(found, relations_, owner);
}

// Decides for each object linked to the fact whether a member really needs it, finds the relations
// that lead to it and adds their tables. The fact's own tables are handed back in factTables,
// which ReadFact completes before joining them to each other; a dimension's tables are joined
// here.
void TLevelSelect::CollectLevelRelations(TMDQueryObj& fact, TStringList& factTables) {
  const std::string key = fact.Current ? fact.Current->Key : std::string();
  const bool multiple = level_.FactObjects.MultipleFacts;
  if (fact.Current) {
    TStringList condition_tables;
    ConditionTables(level_, *fact.Current->QualifiedConditions, condition_tables);
    for (const std::string& table : condition_tables) AddTable(tables_, table);
  }
  for (TMDO* dim : fact.Objects) {
    bool needed = false;
    for (TMDQueryMember* member : level_.Members) {
      // Also matches objects below the dimension: for "Venda" a member of "Venda.Data" counts, as
      // its first six characters are "Venda.", while one of "Vendas" does not.
      const bool reads = SameTextAscii(member->ObjectName, dim->FullName) || SameTextAscii(member->CommonObject, dim->FullName) ||
                         (member->ObjectName.size() > dim->FullName.size() &&
                          SameTextAscii(member->ObjectName.substr(0, dim->FullName.size() + 1), dim->FullName + "."));
      // A member read through its key does not need the dimension when the key comes from this
      // very fact; with the key from another object the dimension is the way to reach it.
      const bool through_other = member->ThroughKey && member->SourceMDO && member->SourceMDO->Key != key &&
                                 (!multiple || dim->GetMDOType() == mtFact);
      needed = needed || (reads && (!member->ThroughKey || through_other));
    }
    if (needed)
      fact.SuppressedDims.Remove(dim->FullName);
    else
      fact.SuppressedDims.Add(dim->FullName, 1);
    TMDORelationsList found(&universe_, false);
    // Several facts in one select also look up suppressed dimensions, since such a dimension may
    // be the link between two facts.
    if (fact.Current && ((dim != fact.Current && !fact.SuppressedDims.Exists(dim->FullName)) || multiple)) {
      universe_.FindRelations(dim->Name, fact.Current->Name, dim->FullName, fact.Current->FullName, found,
                              &level_.Transforms, fact.Current->Temporary ? 1 : 0, &level_.MeasureLevels);
      // Optional relations count only beside one that is not; alone they are dropped, and the
      // dimension is then treated as unlinked.
      bool all_optional = found.Count() > 0;
      for (int i = 0; i < found.Count(); ++i) all_optional = all_optional && found.Item(i).Optional;
      if (all_optional) found.Clear();
    }
    TStringList dim_tables;
    for (int i = 0; i < found.Count(); ++i) {
      TMDORelation& relation = found.Item(i);
      for (TMDORelationField* end : {&relation.LeftEnd(), &relation.RightEnd()}) {
        TStringList read;
        FieldTables(level_, *end, read);
        for (const std::string& table : read) {
          AddTable(tables_, table);
          if (SameTextAscii(BeforePercent(table), key))
            AddSorted(factTables, table);
          else
            AddSorted(dim_tables, table);
        }
      }
    }
    if (needed) {
      for (TMDQueryMember* member : level_.Members) {
        if (!SameTextAscii(member->ObjectName, dim->FullName) || (!member->Attribute && !member->IsFact())) continue;
        for (const std::string& table : member->UsedTables) {
          AddTable(tables_, table);
          if (member->Attribute && !SameTextAscii(BeforePercent(table), key)) AddSorted(dim_tables, table);
        }
        if (found.Count() == 0 && dim != fact.Current) unlinked_dimension_ = true;
      }
    }
    // If Cliente is the zero side of a "1-0" relation and a condition demands a value of Cliente,
    // rows without a client would fail that condition anyway, so the join can be "1-1".
    AppendRelations(found, relations_, key, [&](TMDORelation& copy) {
      const std::string cardinality = copy.GetCardinality();
      if ((cardinality == "1-0" && IsMandatory(copy.RightEnd().ObjectKey)) ||
          (cardinality == "0-1" && IsMandatory(copy.LeftEnd().ObjectKey)))
        copy.Cardinality = "1-1";
    });
    if (dim != fact.Current && dim_tables.size() > 1) AddTableRelations(*dim, dim_tables, key);
  }
}

// Gives the relations weights and sorts them into the order in which the from clause gets them.
// Joins inside the fact weigh 103 from its key table and 3 otherwise; if there are none, joins
// leaving the fact weigh at least 102 or 2 by the same rule. In a merged select relations_ still
// holds those of the facts read before.
void TLevelSelect::WeighRelations(TMDQueryObj& fact) {
  if (!fact.Current) return;
  const std::string key = fact.Current->Key;
  TMDOAttribute* key_attribute = fact.Current->GetKeyAttribute();
  const std::string key_table = key_attribute ? AttributeTableKey(*key_attribute) : std::string();
  auto own = [&](const std::string& table) { return SameTextAscii(BeforePercent(table), key); };
  bool internal = false;
  for (int i = 0; i < relations_.Count(); ++i) {
    TMDORelation& relation = relations_.Item(i);
    if (own(relation.Left->Table) && own(relation.Right->Table)) {
      relation.Weight = SameTextAscii(relation.Left->Table, key_table) ? 103 : 3;
      internal = true;
    }
  }
  if (!internal)
    for (int i = 0; i < relations_.Count(); ++i) {
      TMDORelation& relation = relations_.Item(i);
      // A higher weight the relation already has is kept, while the -300 of a published level
      // rises to 2 or 102.
      if (own(relation.Left->Table))
        relation.Weight = std::max(relation.Weight, SameTextAscii(relation.Left->Table, key_table) ? 102 : 2);
    }
  auto type_rank = [](uint8_t type) { return type == mtFact ? 0 : type == mtUnknown ? 1 : 2; };
  relations_.Sort([&](TMDORelation& a, TMDORelation& b) {
    // Compared before the weight, so a grouped relation of weight 102 still follows an ungrouped
    // one of weight 0.
    if (a.Grouped != b.Grouped) return !a.Grouped;
    if (a.Weight != b.Weight) return a.Weight > b.Weight;
    if (a.ObjectType != b.ObjectType) return type_rank(a.ObjectType) < type_rank(b.ObjectType);
    const bool a11 = a.GetCardinality() == "1-1", b11 = b.GetCardinality() == "1-1";
    if (a11 != b11) return a11;
    if (a.Group != b.Group) return a.Group < b.Group;
    return a.GroupIndex < b.GroupIndex;
  });
}

// Turns the collected table keys into table schemas of the level and throws on a key no object
// knows. The relations are adjusted afterwards, and since ReadFact calls FanOutTest next, that
// test sees the changed cardinalities.
void TLevelSelect::CheckTables() {
  for (const std::string& name : tables_) {
    TTablesSchema* schema = nullptr;
    if (TMDO* object = universe_.Objects->FindByKey(BeforePercent(name))) schema = object->Tables->FindByKey(name);
    if (!schema) throw Exception("Table " + name + " not found");
    if (!level_.Tables.FindByKey(name)) level_.Tables.AddTable().Assign(*schema);
  }
  if (merged_ && !level_.OwnGrouping) RemoveRedundantLinks(level_, relations_, tables_);
  for (int i = 0; i < relations_.Count(); ++i) {
    TMDORelation& relation = relations_.Item(i);
    const std::string cardinality = relation.GetCardinality();
    // The length test guards the two index reads: in "1-N" position 0 is the left side and
    // position 2 the right.
    if (cardinality.size() == 3 && ((cardinality[0] == 'N' && IsMandatory(relation.LeftEnd().ObjectKey)) ||
                                    (cardinality[2] == 'N' && IsMandatory(relation.RightEnd().ObjectKey))))
      relation.Cardinality = "1-1";
  }
}

// A sum or count over a table whose joins cross a many side counts rows
// more than once: such members lose their summary.
void TLevelSelect::FanOutTest(const TStringList& summedTables) {
  if (!has_facts_) return;
  for (const std::string& table : summedTables) {
    // One table whose rows are repeated is enough for the sums and counts of the whole level to
    // lose their summary, whichever table they read.
    if (JoinFanOut(level_, relations_, tables_, table) == 0) continue;
    for (TMDQueryMember* member : level_.Members) {
      if (!member->IsFact() || (member->AggregateKind != 2 && member->AggregateKind != 3)) continue;
      for (TMDQueryMember* linked = member; linked; linked = linked->LinkedMember) linked->SummaryKind = 0;
    }
  }
}

// A level computed below, joined to an object only through attributes that
// are not the object's key (a coarser level's key, such as a client's
// state), meets each of its rows once per row of that object: the part
// reading it keeps one row of each.
bool TLevelSelect::JoinsThroughNonKey(TMDO& published) {
  if (!published.Temporary) return false;
  // One entry per object, because a level may join it through several attributes and a single join
  // by the key is enough to rule out repeated rows.
  std::vector<std::pair<TMDO*, bool>> joined;  // each object the level joins, and whether by its key
  TMDORelationsList& relations = published.GetRelations();
  for (int i = 0; i < relations.Count(); ++i) {
    const auto [own, other] = SidesFrom(relations.Item(i), published.Key);
    TMDO* object = universe_.Objects->FindByKey(other.ObjectKey);
    TMDOAttribute* key = object ? object->GetKeyAttribute() : nullptr;
    if (!key) continue;
    // A level grouped by Cliente.UF joins Cliente by "UF", not by its key, and is entered as
    // false; a second relation by the key would turn the entry to true.
    const bool byKey = SameTextAscii(key->FullName, other.AttributeName);
    auto it = std::find_if(joined.begin(), joined.end(), [&](const auto& entry) { return entry.first == object; });
    if (it == joined.end())
      joined.emplace_back(object, byKey);
    else
      it->second = it->second || byKey;
  }
  return std::any_of(joined.begin(), joined.end(), [](const auto& entry) { return !entry.second; });
}

// Repeated rows of a level aggregated at a grouping of its own, or of one
// whose sums and counts this select adds up again, would count more than
// once; a level's minimum or maximum (a value taken once per group) and a
// union chain's rows (kept apart) stay as they are.
bool TLevelSelect::RepeatsAddedRows(const TMDQueryObj& fact) {
  TMDO* published = fact.Current;
  if (!published || !JoinsThroughNonKey(*published)) return false;
  if (published->OwnGrouping) return true;
  // A measure of kind 0 bound to the level is one of its finished columns; with a sum as its
  // re-aggregation, a repeated row would be added again.
  return std::any_of(level_.Members.begin(), level_.Members.end(), [&](const TMDQueryMember* member) {
    return member->IsFact() && member->MDO == published && member->AggregateKind == 0 &&
           member->ReaggregateKind == akSum;
  });
}

// Expressions over measures computed below: their operands are the level's
// re-aggregated copies, in floating point so that a ratio keeps its fraction.
TStringList TLevelSelect::ComputedColumns(const std::function<std::string(TMDQueryMember&)>& copySql) {
  // The caller passes in how an operand is written, so the same expressions serve a select that
  // aggregates itself and the outer select that reads the view.
  TStringList items;
  for (const TMDProcessor::TComputedColumn& computed : level_.ComputedColumns) {
    TStringList replacements;
    for (const auto& [isColumn, text] : computed.Operands) {
      // Text that is no column, or a column the level does not have, goes in as it stands; there
      // is one replacement per operand, in their order.
      TMDQueryMember* copy = isColumn ? level_.FindMember(text) : nullptr;
      if (!isColumn || !copy) {
        replacements.push_back(text);
        continue;
      }
      // Without the cast, two integer sums of 1 and 4 could divide to 0 instead of 0.25.
      replacements.push_back("cast(" + copySql(*copy) + " as double precision)");
    }
    std::string text = computed.Expression;
    universe_.SubstituteNames(text, replacements, true, false, false);
    items.push_back(std::string(TrimBlanks(text)) + " as " + computed.ColumnName);
  }
  return items;
}

// Writes one select, dimensions before measures, so that the selects of a union list their columns
// in the same order. It returns an empty text when the level has measures but this fact gives none
// of them, and the fact then adds nothing to the union.
std::string TLevelSelect::SelectText(TMDQueryObj& fact, const std::string& from, const std::string& where,
                                     const std::string& having) {
  TStringList select, group;
  int placeholders = 0;
  bool fact_column = false;
  // Under an outer select the values are given row by row, and that select groups and sums them.
  const bool plain = wrapped_ || view_member_;
  for (TMDQueryMember* member : level_.Members) {
    if (member->IsFact() || !Allowed(level_, *member, wrapped_) || (member->NeedsView && wrapped_)) continue;
    if (AddSelectItem(level_, *member, level_.Aggregated, plain, group, select) && member->NeedsView) ++placeholders;
  }
  for (TMDQueryMember* member : level_.Members) {
    if (!member->IsFact() || !Allowed(level_, *member, wrapped_) || (member->NeedsView && wrapped_)) continue;
    if (!merged_ && (member->ObjectName.empty() || (member->IsExpression && !level_.Aggregated))) continue;
    // Facts read in one select each give their own columns.
    if (!level_.FactObjects.MultipleFacts && member->MDO && fact.Current && member->MDO != fact.Current &&
        !member->IsGrandTotal()) {
      if (member->AggregateKind == 1) continue;
      // The selects of a union need the same columns, so a measure of another fact is given as
      // null here; the cast gives that null its column's type.
      select.push_back("cast(null as " + member->SqlType() + ") as " + member->ColumnName);
      ++placeholders;
      continue;
    }
    // The selects under an outer select give plain rows, which it aggregates.
    const bool aggregates = (level_.Aggregated || member->AggregateKind == 0) && !plain;
    // A null written for another fact's measure does not count, otherwise a fact without measures
    // of its own would still get a select.
    if (AddSelectItem(level_, *member, aggregates, plain, group, select)) fact_column = true;
  }
  if (!fact_column && has_facts_ && !level_.FactMembers.empty()) return {};
  if (level_.Aggregated && !plain)
    for (const std::string& item : ComputedColumns([&](TMDQueryMember& copy) {
           bool grouping = true;
           return MemberSQL(level_, copy, grouping, false);
         }))
      select.push_back(item);
  std::string text;
  // Counts selects really written, not facts visited, so a fact that gave an empty text leaves no
  // stray "union all".
  if (wrapped_ && written_selects_ > 0) text += "\r\n union all \r\n";
  ++written_selects_;
  if (level_.NoFilter) text += "#nofilter()\r\n";
  // Grouping by every column only removes duplicates. Two dimensions and no measure give 2 group
  // items for 2 columns, so the group by is dropped and DistinctText may write DISTINCT instead;
  // with a sum added it is 2 against 3 and the group by stays. A having keeps it in any case.
  const bool keep_group = level_.Aggregated && (static_cast<int>(group.size()) !=
                                                    static_cast<int>(select.size()) - placeholders ||
                                                !having.empty());
  if (!keep_group) group.clear();
  const bool distinct_form = level_.Aggregated && !keep_group;
  if (distinct_form && select.empty()) select.push_back("null");
  // A state's total of 100 joined to three clients comes as three equal rows, which the outer
  // select would add up to 300; DISTINCT leaves one of them.
  const bool once = wrapped_ && RepeatsAddedRows(fact);
  text += "select" + level_.GetQueryName(":") + " " + (distinct_form || once ? DistinctText(level_, once) : "") +
          StringsToLines(select) + "\r\n from " + from;
  level_.SelectColumns = select;
  if (!where.empty()) text += "\r\n where \r\n" + where;
  if (!group.empty()) text += "\r\n group by " + StringsToLines(group);
  if (!having.empty()) text += "\r\n having \r\n" + having;
  return text;
}

// Adds one fact to the select being built. A wrapped level starts afresh with each fact and writes
// its select at once; a merged one clears the shared lists at the first fact and writes at the
// last, when the relations and tables of all facts are together.
void TLevelSelect::ReadFact(TMDQueryObj& fact, bool first, bool last) {
  if (first || wrapped_) {
    relations_.Clear();
    tables_.clear();
    where_.clear();
    having_.clear();
  }
  for (TMDQueryMember* member : level_.Members) {
    if (member->IsFact()) continue;
    // In a select that is not wrapped, a member taken from another object keeps the binding it
    // has.
    if (wrapped_ || !member->FromOtherObject) member->Unbind();
    member->Bind(&fact);
  }
  TStringList fact_tables;
  CollectLevelRelations(fact, fact_tables);
  TStringList summed;
  const std::string key = fact.Current ? fact.Current->Key : std::string();
  if (has_facts_ && fact.Current) {
    // The tables of measures are added before those of dimensions.
    for (bool facts : {true, false})
      for (TMDQueryMember* member : level_.Members) {
        if (member->IsFact() != facts) continue;
        for (const std::string& table : member->UsedTables)
          if (SameTextAscii(BeforePercent(table), key)) {
            AddSorted(fact_tables, table);
            AddTable(tables_, table);
          }
        if (facts && member->Attribute && (member->AggregateKind == 2 || member->AggregateKind == 3))
          AddSorted(summed, AttributeTableKey(*member->Attribute));
      }
    // Has to wait until both the relations and the members have put their tables into fact_tables.
    AddTableRelations(*fact.Current, fact_tables, key);
  }
  WeighRelations(fact);
  // A merged select takes the level's conditions once, with its first fact. A wrapped one takes
  // them only if a dimension is unlinked, which CollectLevelRelations has found out just before.
  if ((first || wrapped_) && level_.Aggregated && (!wrapped_ || unlinked_dimension_)) {
    TConditionContext context;
    context.QueryObject = &fact;
    ConditionTexts(level_, level_.ConditionTree, where_, !wrapped_ && !view_member_, context, having_);
  }
  AddJoinFilters(level_, fact, relations_, tables_);
  const std::string values = last || wrapped_ ? ValueRelationsText(level_, relations_) : std::string();
  if (!values.empty()) where_ = where_.empty() ? values : where_ + " AND (" + values + ")";
  // Facts read in one select each bring their own conditions.
  if (fact.Current && (last || wrapped_ || level_.FactObjects.MultipleFacts)) {
    std::vector<TMDO*> objects{fact.Current};
    // Conditions of the dimensions wait for the last fact of a merged select. Those of suppressed
    // dimensions are left out, as the select may not read their tables.
    if ((last || wrapped_) && !fact.Current->Temporary)
      for (TMDO* object : fact.Objects)
        if (object != fact.Current && !fact.SuppressedDims.Exists(object->FullName)) objects.push_back(object);
    for (TMDO* object : objects) {
      const std::string conditions = ObjectConditions(level_, *object->QualifiedConditions, relations_);
      // Both sides are put in brackets so that an "or" inside either does not reach across the
      // AND.
      if (!conditions.empty())
        where_ = where_.empty() ? "(" + conditions + ")" : "(" + where_ + ") AND (" + conditions + ")";
    }
  }
  CheckTables();
  FanOutTest(summed);
  // Comes after CheckTables, which would look for the schema of DUAL and throw.
  if (tables_.empty()) tables_.push_back("DUAL");
  std::vector<std::string> keys;
  if (wrapped_)
    keys.push_back(key);
  else
    for (int f = 0; f < level_.FactObjects.Count(); ++f)
      keys.push_back(level_.FactObjects.Item(f).Current ? level_.FactObjects.Item(f).Current->Key : std::string());
  int fan_out = 0;
  // SelectText is given this text, so the from clause is built first, once the relations have been
  // sorted and adjusted.
  if (last || wrapped_) level_.FromText = FromClause(level_, relations_, tables_, keys, fan_out);
  if (last || wrapped_) text_ += SelectText(fact, level_.FromText, where_, having_);
}

// Writes the select around the inner ones and hands its group by and having back separately,
// because the view's text goes between them. Build calls it before ReadFact, so it sees the
// members as Bind left them.
std::string TLevelSelect::OuterSelect(std::string& groupBy, std::string& having) {
  std::string items;
  const bool in_wrapper = !wrapped_ && view_member_;
  for (TMDQueryMember* member : level_.Members) {
    uint8_t kind = 0;
    const std::string expression = MemberOutput(level_, *member, "#viewname()", in_wrapper, kind, false);
    if (expression.empty()) continue;
    if (Allowed(level_, *member, false)) items += expression + " as " + member->ColumnName + ",\r\n";
    // Columns are grouped by even if the filter keeps them out of the output, so the filter does
    // not change which rows come out. A measure joins the group by when its kind comes back as 0
    // or 1 and it is no literal.
    const bool groups = member->IsFact() ? (kind <= 1 && !member->Literal) : !IsBlobLike(member->DataType);
    if (groups) groupBy += expression + ",\r\n";
    if (member->IsFact() && !level_.ColumnFilter.empty() && Allowed(level_, *member, false)) member->TopLevel = true;
  }
  for (const std::string& item : ComputedColumns([&](TMDQueryMember& copy) {
         uint8_t kind = 0;
         return MemberOutput(level_, copy, "#viewname()", in_wrapper, kind, false);
       }))
    items += item + ",\r\n";
  // Cuts the last comma and line break, three characters; the test keeps an empty text from being
  // resized to a huge length.
  if (items.size() >= 3) items.resize(items.size() - 3);
  if (groupBy.size() >= 3) groupBy.resize(groupBy.size() - 3);
  if (!groupBy.empty()) groupBy = " group by " + groupBy;
  std::string unused;
  TConditionContext context;
  context.Mode = 2;
  ConditionTexts(level_, level_.ConditionTree, unused, true, context, having);
  if (!having.empty()) having = " having " + having;
  return std::string(level_.NoFilter ? "#nofilter()\r\nselect " : "select ") + items;
}

// The inner selects are the last fact's work in a merged level and each fact's in a wrapped one,
// so text_ is complete only after the loop.
std::string TLevelSelect::Build() {
  Bind();
  std::string outer, outer_group, outer_having;
  if (wrapped_ || view_member_) outer = OuterSelect(outer_group, outer_having);
  if (has_facts_) SortFacts();
  const int count = level_.FactObjects.Count();
  for (int f = 0; f < count; ++f) ReadFact(level_.FactObjects.Item(f), f == 0, f + 1 == count);
  if (outer.empty()) return text_;
  return outer + " from #view(\r\n" + text_ + ") v " + outer_group + outer_having;
}

}  // namespace

// The "or" binds tighter than the question mark: either force or the level's own setting gives
// DISTINCT.
std::string DistinctText(const TMDProcessor& level, bool force) {
  return force || level.Distinct ? " DISTINCT " : std::string();
}

// Tells whether a dimension may be left unjoined as far as its name and the fact go; LinkFact also
// looks at the attributes read. For the fact "Venda", "Cliente" has no dot and "Venda.Data" lies
// directly below the fact, so both may be; "Venda.Cliente.Cidade" has a further dot and may be
// only if the fact is a published level.
bool SuppressedDimension(const TMDO& dim, const TMDO& fact) {
  if (dim.FullName.find('.') == std::string::npos) return true;
  const std::string prefix = fact.FullName + ".";
  if (dim.FullName.size() > prefix.size() && SameTextAscii(dim.FullName.substr(0, prefix.size()), prefix) &&
      dim.FullName.find('.', prefix.size()) == std::string::npos)
    return true;
  return fact.Temporary;
}

// Adds the member's column to the select list and, if it is grouped by, to the group list. False
// means that the member has no expression here and nothing was added, which SelectText relies on
// to see whether a fact gave a column.
bool AddSelectItem(TMDProcessor& level, TMDQueryMember& member, bool aggregated, bool plainValues,
                   TStringList& groupItems, TStringList& selectItems) {
  // Passed on by reference, so MemberSQL can change whether this member is grouped by.
  bool grouping = aggregated && !plainValues;
  const std::string expression = MemberSQL(level, member, grouping, plainValues);
  if (expression.empty()) return false;
  selectItems.push_back(member.DataType == 29 ? expression : expression + " as " + member.ColumnName);
  if (grouping && !plainValues) {
    // Depending on the database a group item is the column's name, its position or its SQL. The
    // item has already been added to the list, so the size is its position counted from 1: the
    // second column gives "2". Simple columns go by their SQL in all cases.
    const uint8_t capability = level.Universe->Capabilities->Grouping;
    if (capability == 2 && !member.SimpleColumn)
      groupItems.push_back(member.ColumnName);
    else if (capability == 1 && !member.SimpleColumn)
      groupItems.push_back(std::to_string(selectItems.size()));
    else
      groupItems.push_back(member.SQL);
  }
  return true;
}

// The check comes first because the constructor of TLevelSelect already dereferences the level's
// universe.
std::string LevelSelect(TMDProcessor& level) {
  level.CheckUniverse();
  return TLevelSelect(level).Build();
}

}  // namespace kuv::MDModel
