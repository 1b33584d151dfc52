/*
 * Builds a level's condition tree and decides where each condition is applied: in the where text,
 * in the having text or in PostFilterText. BuildConditionTree copies the level's conditions, its
 * simple filters and the measures' own conditions into the tree; AnalyseConditions gives each
 * condition a class from 0 to 5 and registers the members, prompts and sub-queries it uses;
 * ConditionTexts then writes SQL by class. PrepareConditions runs these steps in order, with
 * CheckOrMix before the writing, and the classes and cached side kinds stay in the tree for later
 * ConditionTexts calls.
 */
#include "dimmod/md_condition_tree.h"

#include <algorithm>

#include "dimmod/md_aggregates.h"
#include "dimmod/md_attribute.h"
#include "dimmod/md_compiler_prompts.h"
#include "dimmod/md_condition.h"
#include "dimmod/md_condition_text.h"
#include "dimmod/md_exists_query.h"
#include "dimmod/md_level_select.h"
#include "dimmod/md_lookup.h"
#include "dimmod/md_measure_list.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_prompt.h"
#include "dimmod/md_operators.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_universe.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/expr/expr_text.h"

namespace kuv::MDModel {

namespace {

// AnalysisBytes of a condition list: its combined class, and whether it
// holds a measure's own conditions.
uint8_t& CombinedClass(TMDConditionList& list) { return list.AnalysisBytes[0]; }
bool MeasureOwn(const TMDConditionList& list) { return list.AnalysisBytes[1] != 0; }

bool IsPlainFact(const TMDQueryMember& member) { return !member.Computed && !member.NestedFunction && !member.Literal; }

// The universe object a plain fact member reads itself, not through a level
// the plan published.
TMDO* OwnFact(TMDProcessor& level, const TMDQueryMember& member) {
  if (!member.IsFact() || !IsPlainFact(member) || member.ObjectName.empty()) return nullptr;
  TMDO* fact = level.Universe->Objects->FindByAlias(member.ObjectName);
  return fact && !fact->Temporary ? fact : nullptr;
}

bool ReadsOwnFact(TMDProcessor& level) {
  for (TMDQueryMember* member : level.Members)
    if (OwnFact(level, *member)) return true;
  return false;
}

uint8_t SideKind(TMDProcessor& level, TExprInfo& info, const std::string& text) {
  // Classified once and cached: later calls return the stored kind whatever text they pass, so an
  // info must stay with one side and its text must be final before the first call. Measure names
  // are therefore expanded while the tree is built, before AnalyseConditions gets here.
  if (!info.Computed) {
    info.Kind = text.empty() ? 0 : level.Universe->ClassifyExpression(text);
    if (info.Kind == 1)
      if (TMDOAttribute* attribute = level.Universe->FindAttribute(text, false)) {
        info.DataType = attribute->GetDataType();
        info.Size = attribute->GetDataSize();
      }
    info.Computed = true;
  }
  return info.Kind;
}

// Classes tell what a side reads: 1 a grouping member, 2 an attribute outside the grouping, 3
// aggregated values, 4 a running member, and 0 covers the remaining kinds, an empty side among
// them. Class 5 does not come from one side; CombineClasses makes it.
uint8_t SideClass(TMDProcessor& level, const std::string& text, uint8_t kind) {
  switch (kind) {
    case 1: {
      TMDQueryMember* member = level.FindMemberByAttribute(text);
      return member && member->IsGroupingMember() ? 1 : 2;
    }
    case 6:
    case 8:
      return 2;
    case 2:
    case 7: {
      TStringList names;
      level.Universe->CollectNames(text, names, false, false, false);
      if (!names.empty()) return 2;
      TMDQueryMember* member = level.FindMember(level.Translate(text));
      if (member && member->RunningKind) return 4;
      // Every name stands inside an aggregate: the side is read after grouping.
      return 3;
    }
    default:
      return 0;
  }
}

// Reads the attribute's data type, so SideKind must have filled AttributeInfo first;
// AnalyseConditions does so before it calls RegisterSide.
uint8_t PromptKind(const TMDCondition& condition) {
  switch (condition.Comparison()) {
    case coIn:
    case coNotIn:
      return 1;
    case coBetween:
      return condition.AttributeInfo.DataType == 11 ? 3 : 2;
    default:
      return 0;
  }
}

bool IsCollectionCall(const std::string& name) { return SameTextAscii(name.substr(0, 10), "collection"); }

// The members a side uses, added hidden to the level when missing.
void RegisterSide(TMDProcessor& level, TMDCondition& condition, const std::string& text, const TExprInfo& info,
                  const std::string& caption, bool allowAdd, bool allowAggregates) {
  // With the first flag true an aggregate call comes back whole, so sum(x) is one name and
  // registers one fact member.
  TStringList names;
  level.Universe->CollectNames(text, names, true, false, false);
  for (const std::string& name : names) {
    if (TMDUniverse::StartsWithLiteral(name)) continue;
    if (TMDUniverse::StartsWithPrompt(name)) {
      const bool valueSide = !SameTextAscii(text, condition.Attribute());
      // A prompt the caller left without a value asks nothing: its condition is left out.
      if (!AddPrompt(level, name, caption, false, info, PromptKind(condition),
                     valueSide ? condition.Attribute() : std::string()))
        condition.HasValue = false;
      continue;
    }
    if (IsCollectionCall(name)) {
      // The rows the call selects are a lookup the script fills before the level.
      if (names.size() > 1) throw Exception("List functions can not be mixed with expressions");
      // Lookups owns the new query and the condition keeps just a pointer to it, so the entry must
      // outlive the tree's use of it. ExistsText later turns that pointer into SQL.
      level.Lookups.push_back(CreateLookup(level, caption, name, "collection"));
      condition.SubQuery = level.Lookups.back().get();
      continue;
    }
    const std::string column = level.Translate(name);
    if (TMDUniverse::StartsWithAggregate(name)) {
      TMDQueryMember* member = level.FindMember(column);
      // With NoAutoFacts a missing aggregate is passed over and the condition gets no member for
      // it; otherwise allowAdd decides between adding one and raising.
      if (!member && !level.NoAutoFacts) {
        if (!allowAdd) throw Exception("Referenced Fact attribute not found:" + name);
        auto& added = level.AddFactMember();
        added.SetExpression(name);
        if (!allowAggregates && added.AggregateKind > 1)
          throw Exception("Can not accept aggregated members in condition");
        added.AutoAdded = added.AggregateKind < 2;
        added.Derived = true;
        added.Visible = added.TopLevel = false;
        member = &added;
      }
      if (member) {
        AddSorted(condition.Members, member->ColumnName);
        // Kind 0 overrides the class SideClass gave. AnalyseConditions combines classes after
        // registration, so the list's combined class takes this value into account.
        if (member->AggregateKind == 0) condition.LevelClass = 2;
      }
      continue;
    }
    if (level.FindMember(column)) {
      AddSorted(condition.Members, column);
      continue;
    }
    std::string object_name, attribute_name;
    level.Universe->DecodeExpression(name, object_name, attribute_name, false);
    TMDO* object = level.Universe->Objects->FindByAlias(object_name);
    if (object && object->GetMDOType() == mtFact && attribute_name.empty()) continue;
    // allowAdd is not asked here: it guards aggregates, while a missing dimension attribute is
    // added hidden in either case.
    auto& added = level.AddDimMember();
    added.SetExpression(name);
    added.AutoAdded = added.Derived = true;
    added.Visible = added.TopLevel = false;
    AddSorted(condition.Members, added.ColumnName);
  }
}

// Every condition whose class is in the mask (bit n for class n) takes target.
// The object an "exists" condition names becomes its sub-query.
void RegisterExists(TMDProcessor& level, TMDCondition& condition) {
  const std::string& name = condition.Attribute().empty() ? condition.Value() : condition.Attribute();
  level.Lookups.push_back(BuildExistsQuery(level, name, ""));
  condition.SubQuery = level.Lookups.back().get();
}

// Right sides naming attributes become the outer query's SQL of them.
void ReferToOuter(TMDProcessor& level, TMDConditionList& conditions, TConditionContext& context) {
  for (int i = 0; i < conditions.Count(); ++i) {
    TMDCondition& join = conditions.Item(i);
    ReferToOuter(level, join.Conditions(), context);
    if (join.Conditions().Count() > 0 || level.Universe->ClassifyExpression(join.Value()) != 1) continue;
    // Resolved against the outer level, then wrapped as a literal so that the sub-query does not
    // read it as one of its own attributes. T1.Id becomes literal("T1.Id"), while SQL that holds
    // double quotes is wrapped in single ones.
    const std::string outer = FilterValue(level, join, join.Value(), context);
    const char quote = outer.find('"') == std::string::npos ? '"' : '\'';
    join.SetValue("literal(" + std::string(1, quote) + outer + quote + ")");
  }
}

// "exists (" + the sub-query's select + ")", its join columns of the outer
// query written as the outer query writes them.

}  // namespace

// An exists test embeds the sub-query's whole select, after its conditions have been pointed at
// the outer query. In and not in are rewritten as an exists over the lookup table: the condition's
// attribute is compared with the table's first column, and coNotIn changes just the leading words.
std::string ExistsText(TMDProcessor& level, TMDCondition& condition, TConditionContext& context) {
  TMDProcessor& sub = *condition.SubQuery;
  const uint8_t op = condition.Comparison();
  if (IsExistsTest(op)) {
    ReferToOuter(level, sub.Conditions, context);
    return std::string(ComparisonOperatorText(op)) + " (" + LevelSelect(sub) + ")";
  }
  if ((op != coIn && op != coNotIn) || sub.Members.empty())
    throw Exception("Operator not supported in composesq()");
  // A lookup is a named result table the script fills before the level.
  const std::string table = "#replace(" + sub.Name() + ")";
  const std::string key = table + "." + sub.Members.front()->ColumnName;
  const std::string value = FilterValue(level, condition, condition.Attribute(), context);
  return std::string(op == coNotIn ? "not exists" : "exists") + " (select " + key + " from " + table + " where " +
         key + "=" + value + ")";
}

namespace {

// The mask is tested with the class as bit number: 0b1011 takes classes 0, 1 and 3 and leaves 2, 4
// and 5 alone. Groups are changed along with the conditions inside them.
void RaiseClass(TMDConditionList& list, unsigned mask, uint8_t target) {
  for (int i = 0; i < list.Count(); ++i) {
    TMDCondition& condition = list.Item(i);
    if (mask & (1u << condition.LevelClass)) condition.LevelClass = target;
    if (condition.Conditions().Count() > 0) RaiseClass(condition.Conditions(), mask, target);
  }
}

bool HasOr(const TMDConditionList& list) {
  for (int i = 0; i < list.Count(); ++i)
    if (list.Item(i).Logical() == loOr || HasOr(list.Item(i).Conditions())) return true;
  return false;
}

// A condition with no members and no nested list says nothing (templates
// leave one behind): it stays out of the tree, where it would be written
// as " = ". A group left empty goes with it.
void DropMemberless(TMDConditionList& list) {
  // Runs backwards so that Delete does not shift items still to be visited, and cleans nested
  // lists first so that a group they leave empty is dropped in the same pass.
  for (int i = list.Count() - 1; i >= 0; --i) {
    TMDCondition& condition = list.Item(i);
    if (condition.Conditions().Count() > 0) DropMemberless(condition.Conditions());
    if (condition.Conditions().Count() == 0 && condition.Attribute().empty() && condition.Value().empty())
      list.Delete(i);
  }
}

// An aggregate over another one has no value per row of the level a
// condition is read at; ranks, running sums and collections (kinds without
// SQL) are computed apart and may take a measure.
bool NestsAggregates(TMDUniverse& universe, const std::string& text) {
  TStringList calls;
  universe.CollectNames(text, calls, true, false, false);
  for (const std::string& call : calls) {
    if (!TMDUniverse::StartsWithAggregate(call)) continue;
    const uint8_t kind = AggregateKindOf(TrimBlanks(std::string_view(call).substr(0, call.find('('))));
    if (AggregationKind(kind).Format.empty()) continue;
    TStringList variables;
    bool nested = false, aggregate = false;
    universe.FindNestedAggregates(call, variables, nested, aggregate);
    if (nested) return true;
  }
  return false;
}

// A side as the compiler reads it: a measure's name stands for its
// expression, as in the select list ("faturamento > 1000",
// "rank(faturamento) <= 3").
std::string ConditionSide(TMDUniverse& universe, const std::string& text) {
  if (text.empty() || TMDUniverse::StartsWithLiteral(text)) return text;
  if (NestsAggregates(universe, text))
    throw Exception(std::string("A condição "_w) + text +
                    std::string(" agrega outra agregação. Uma condição compara atributos, constantes, prompts, "
                                "medidas (uma agregação como sum(x) ou o nome de uma medida), expressões de "
                                "medidas e rank ou rsum de uma medida."_w));
  TStringList names;
  universe.CollectNames(text, names, false, false, true);
  if (std::none_of(names.begin(), names.end(), [&](const std::string& name) { return universe.Measures->FindMeasure(name); }))
    return text;
  std::string caption, expanded;
  universe.ExpandMeasures(text, caption, expanded, false);
  return expanded;
}

void ExpandMeasureNames(TMDUniverse& universe, TMDConditionList& list) {
  for (int i = 0; i < list.Count(); ++i) {
    TMDCondition& condition = list.Item(i);
    ExpandMeasureNames(universe, condition.Conditions());
    condition.SetAttribute(ConditionSide(universe, condition.Attribute()));
    condition.SetValue(ConditionSide(universe, condition.Value()));
  }
}

// Works on a copy: memberless conditions are dropped and measure names expanded in the tree alone,
// so the source list keeps its own text for the next build.
void AddGroup(TMDUniverse& universe, TMDConditionList& tree, const TMDConditionList& source, uint8_t logical,
              bool measureOwn) {
  TMDCondition& group = tree.AddCondition();
  group.SetLogical(logical);
  group.Conditions().Assign(&source);
  DropMemberless(group.Conditions());
  ExpandMeasureNames(universe, group.Conditions());
  // This mark makes AnalyseConditions treat the list as forced and lets ConditionTexts write its
  // inactive conditions, except in mode 2.
  group.Conditions().AnalysisBytes[1] = measureOwn ? 1 : 0;
}

// Loses nesting and operators, so it suits lists joined by AND throughout; BuildConditionTree
// checks HasOr first. The pointers stay valid only while the source list is unchanged.
void Flatten(const TMDConditionList& list, std::vector<const TMDCondition*>& out) {
  for (int i = 0; i < list.Count(); ++i) {
    const TMDCondition& condition = list.Item(i);
    if (condition.Conditions().Count() > 0)
      Flatten(condition.Conditions(), out);
    else
      out.push_back(&condition);
  }
}

std::string Connector(const TMDCondition& condition, const std::string& text) {
  // Tests the text written so far rather than the position, so a condition skipped before this one
  // leaves no dangling operator. A condition with loNone after existing text is still joined with
  // AND.
  if (text.empty() || condition.Logical() == loNone) return text.empty() ? "" : " AND ";
  return " " + std::string(LogicalOperatorText(condition.Logical())) + " ";
}

// Both sides of the condition can be read at the level.
bool SidesApply(TMDProcessor& level, TMDCondition& condition) {
  return SideApplies(level, condition.Attribute(), SideKind(level, condition.AttributeInfo, condition.Attribute()), false) &&
         SideApplies(level, condition.Value(), SideKind(level, condition.ValueInfo, condition.Value()), false);
}

std::string ConditionSQL(TMDProcessor& level, TMDCondition& condition, TConditionContext& context) {
  if (condition.SubQuery) return ExistsText(level, condition, context);
  const std::string left = FilterValue(level, condition, condition.Attribute(), context);
  const std::string right = FilterValue(level, condition, condition.Value(), context);
  std::string op(ComparisonOperatorText(condition.Comparison()));
  // A percent sign turns = into like: name = 'Ana%' is written with like. For a prompt that is
  // found, its current value is searched, while the SQL still comes from FilterValue.
  if (condition.Comparison() == coEqual) {
    std::string value = right;
    if (TMDUniverse::StartsWithPrompt(condition.Value()))
      if (TMDPrompt* prompt = FindPrompt(level, condition.Value(), condition.Attribute()))
        value = prompt->Value.ToString();
    if (value.find('%') != std::string::npos) op = "like";
  }
  return left + " " + op + " " + right;
}

}  // namespace

// Folds the classes of two sides, or of a list's conditions, with the same result in any order.
// Classes 0 and 1 give way to a higher one, 3 and 4 make 4, and 2 with 3 or 4 makes 5, which then
// stays. So 1, 3, 4 folds to 4, and 2, 1, 3 folds to 5.
uint8_t CombineClasses(uint8_t c, uint8_t n) {
  if (c <= 1) return n == 0 ? c : n;
  if (c == 2 && n >= 3 && n <= 5) return 5;
  if (c == 3 && n == 4) return 4;
  if ((c == 3 || c == 4) && (n == 2 || n == 5)) return 5;
  return c;
}

// Kinds 2 and 7 apply at plan level 0 alone. An attribute applies when a dimension member already
// reads its table, or when a plain fact of the level is its object or has a relation to it. With
// force the plain facts are noted but no relation is sought.
bool SideApplies(TMDProcessor& level, const std::string& text, uint8_t kind, bool force) {
  if (kind == 2 || kind == 7) return level.PlanLevel == 0;
  if (kind != 1 || level.FactMembers.empty()) return true;
  TMDOAttribute* attribute = level.Universe->FindAttribute(text, false);
  if (!attribute) return true;
  TMDO& object = attribute->GetMDO();
  bool any_plain = false;
  for (TMDQueryMember* member : level.Members) {
    if (!member->IsFact() && SameTextAscii(member->ObjectName, object.FullName) && member->SameTable(*attribute))
      return true;
    if (!member->IsFact() || !IsPlainFact(*member)) continue;
    any_plain = true;
    if (force) continue;
    TMDO* fact = OwnFact(level, *member);
    if (!fact) continue;
    if (fact == &object) return true;
    TMDORelationsList found(level.Universe, false);
    level.Universe->FindRelations(fact->Name, object.Name, fact->FullName, object.FullName, found, &level.Transforms,
                                  2, &level.MeasureLevels);
    if (found.Count() > 0) return true;
  }
  return !any_plain;
}

void BuildConditionTree(TMDProcessor& level) {
  TMDConditionList& tree = level.ConditionTree;
  tree.Clear();
  if (level.LevelConditions.Count() > 0) {
    AddGroup(*level.Universe, tree, level.LevelConditions, loAnd, false);
    // Analysed at once with allowAdd set, so that aggregates used here become hidden members. The
    // later pass in PrepareConditions has allowAdd off and raises on a missing aggregate unless
    // NoAutoFacts is set.
    AnalyseConditions(level, tree.Item(tree.Count() - 1).Conditions(), true, false, true);
  }
  if (level.Conditions.Count() > 0) AddGroup(*level.Universe, tree, level.Conditions, loAnd, false);
  TMDConditionList filters;
  SimpleFiltersToConditions(*level.Universe, level.SimpleFilters, filters);
  if (filters.Count() > 0) AddGroup(*level.Universe, tree, filters, loAnd, false);
  // A grouped aggregate without conditions of its own needs rows that the other measures'
  // conditions would cut away, so in that case no measure's conditions enter the tree.
  for (TMDQueryMember* member : level.Members)
    if (member->IsFact() && member->IsGroupingMember() && member->AggregateKind != 0 &&
        (member->Conditions.Count() == 0 || member->NestedFunction))
      return;
  TMDConditionList* common = nullptr;
  std::vector<const TMDConditionList*> added;
  std::vector<std::vector<const TMDCondition*>> plain_lists;
  for (TMDQueryMember* member : level.Members) {
    if (!member->IsFact() || member->Conditions.Count() == 0 || member->AggregateKind == 15 || member->NestedFunction)
      continue;
    bool seen = false;
    for (const TMDConditionList* list : added) seen = seen || ConditionListsEqual(list, &member->Conditions);
    if (seen) continue;
    // This pointer and those in added and plain_lists lead into the tree, so its items must keep
    // their addresses while more groups are appended.
    if (!common) {
      TMDCondition& group = tree.AddCondition();
      group.SetLogical(loAnd);
      common = &group.Conditions();
    }
    // A row is wanted as soon as one measure's conditions hold, hence OR between the groups:
    // (region = 'N') OR (region = 'S').
    AddGroup(*level.Universe, *common, member->Conditions, common->Count() == 0 ? loNone : loOr, true);
    const TMDConditionList& copy = common->Item(common->Count() - 1).Conditions();
    added.push_back(&copy);
    if (!HasOr(copy)) {
      plain_lists.emplace_back();
      Flatten(copy, plain_lists.back());
    }
  }
  if (plain_lists.size() < 2) return;
  TMDConditionList shared;
  // Take one measure filtered by year = 2020 AND region = 'N' and another by year = 2020 AND
  // region = 'S': just year = 2020 is in both, and it joins the tree once more with AND, beside
  // the OR group.
  for (const TMDCondition* condition : plain_lists[0]) {
    bool everywhere = true;
    for (size_t l = 1; l < plain_lists.size() && everywhere; ++l) {
      bool found = false;
      for (const TMDCondition* other : plain_lists[l]) found = found || condition->Equals(*other);
      everywhere = found;
    }
    if (!everywhere) continue;
    TMDCondition& copy = shared.AddCondition();
    copy.Assign(*condition);
    copy.SetLogical(loAnd);
  }
  if (shared.Count() > 0) AddGroup(*level.Universe, tree, shared, loAnd, false);
}

void AnalyseConditions(TMDProcessor& level, TMDConditionList& list, bool allowAdd, bool force, bool allowAggregates) {
  force = force || MeasureOwn(list);
  bool below_two = false, has_or = false;
  CombinedClass(list) = 0;
  for (int i = 0; i < list.Count(); ++i) {
    TMDCondition& condition = list.Item(i);
    if (condition.Conditions().Count() > 0) {
      AnalyseConditions(level, condition.Conditions(), allowAdd, force, allowAggregates);
      condition.LevelClass = CombinedClass(condition.Conditions());
    } else {
      const uint8_t left_kind = SideKind(level, condition.AttributeInfo, condition.Attribute());
      const uint8_t right_kind = SideKind(level, condition.ValueInfo, condition.Value());
      condition.LevelClass = CombineClasses(SideClass(level, condition.Attribute(), left_kind),
                                            SideClass(level, condition.Value(), right_kind));
      const bool applies = force || SidesApply(level, condition);
      if ((condition.Active || force) && applies && IsExistsTest(condition.Comparison())) {
        RegisterExists(level, condition);
      } else if ((condition.Active || force) && applies) {
        // The value goes first, carrying the attribute's info so that a prompt is described by
        // what it is compared with. A prompt left without a value clears HasValue, and the
        // attribute then adds no members for a condition that ConditionTexts will skip.
        RegisterSide(level, condition, condition.Value(), condition.AttributeInfo, condition.Attribute(), allowAdd,
                     allowAggregates);
        if (condition.HasValue)
          RegisterSide(level, condition, condition.Attribute(), condition.ValueInfo, condition.Value(), allowAdd,
                       allowAggregates);
      }
    }
    below_two = below_two || condition.LevelClass < 2;
    has_or = has_or || (i > 0 && condition.Logical() == loOr);
    CombinedClass(list) = CombineClasses(CombinedClass(list), condition.LevelClass);
  }
  // Conditions joined by OR must be tested in the same place. Classes 4 and 1, as in rank(x) <= 3
  // OR region = 'N', both become 4; classes 3 and 1, as in sum(x) > 10 OR region = 'N', both
  // become 3. Class 2 cannot occur among them, as it would have made the combined class 5.
  if (has_or && CombinedClass(list) == 4)
    RaiseClass(list, 0b1011, 4);
  else if (has_or && below_two && CombinedClass(list) == 3)
    RaiseClass(list, 0b0011, 3);
  level.ChangedFlag = false;
}

void CheckOrMix(const TMDConditionList& list) {
  for (int i = 0; i < list.Count(); ++i) {
    const TMDCondition& condition = list.Item(i);
    if (condition.Conditions().Count() > 0) CheckOrMix(condition.Conditions());
    // Reads the combined class AnalyseConditions stored, so it must run after it. A nested group
    // of class 5 makes its parent 5 too, so an OR in the parent raises even when the group itself
    // uses AND.
    if (i > 0 && condition.Logical() == loOr && list.AnalysisBytes[0] == 5)
      throw Exception(std::string("Incompatibilidade de tipos detectada nas condições:\r\nNão é possível mesclar "
                                  "medidas e atributos fora do nível do relatório usando a combinação lógica \"OU\""_w));
  }
}

void PrepareConditions(TMDProcessor& level) {
  BuildConditionTree(level);
  AnalyseConditions(level, level.ConditionTree, false, false, true);
  CheckOrMix(level.ConditionTree);
  std::string unused;
  level.PostFilterText.clear();
  TConditionContext context;
  // Mode 3 picks class 4 alone and writes it to the having argument, here PostFilterText, so the
  // where argument stays empty.
  context.Mode = 3;
  ConditionTexts(level, level.ConditionTree, unused, false, context, level.PostFilterText);
}

void ConditionTexts(TMDProcessor& level, TMDConditionList& list, std::string& where, bool allowHaving,
                    TConditionContext& context, std::string& having) {
  const bool own = MeasureOwn(list) && context.Mode != 2;
  for (int i = 0; i < list.Count(); ++i) {
    TMDCondition& condition = list.Item(i);
    // A group is tested by its own flags before its contents, so skipping it drops everything
    // nested in it.
    if (!condition.HasValue || (!condition.Active && !own && !context.Force)) continue;
    if (condition.Conditions().Count() > 0) {
      // Each group yields two texts, so its where part and its having part reach their own
      // clauses, each in its own parentheses; an empty part adds neither operator nor parentheses.
      std::string inner_where, inner_having;
      ConditionTexts(level, condition.Conditions(), inner_where, allowHaving, context, inner_having);
      if (!inner_where.empty()) where += Connector(condition, where) + "(" + inner_where + ")";
      if (!inner_having.empty()) having += Connector(condition, having) + "(" + inner_having + ")";
      continue;
    }
    const uint8_t cls = condition.LevelClass;
    std::string* target = nullptr;
    if (context.Mode == 3) {
      if (cls == 4) target = &having;
    } else if (cls != 4) {
      // With allowHaving, region = 'N' of class 1 follows sum(x) > 10 of class 3 into having when
      // both stand in a list of combined class 3. Without allowHaving the class 3 condition gets
      // no target and is left out, while region goes to where.
      if (allowHaving && (cls == 3 || context.Mode == 2 || (cls == 1 && CombinedClass(list) == 3)))
        target = &having;
      else if (cls != 3)
        target = &where;
    }
    // A condition on a fact the level does not read was applied by the levels
    // that read it; one the level's own fact cannot reach would be lost, so
    // writing it refuses the attribute. A condition on the query's measures
    // belongs to the query's grouped rows, never to a level below them.
    if (target && (context.Force || SidesApply(level, condition) || (cls != 3 && ReadsOwnFact(level))))
      *target += Connector(condition, *target) + ConditionSQL(level, condition, context);
  }
}

}  // namespace kuv::MDModel
