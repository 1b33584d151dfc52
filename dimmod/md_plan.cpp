/*
 * Cuts a query into levels and writes its script. Run plans the query's facts one by one into a
 * working copy, the main level, or into sub-levels, with PlanMember recursing downwards. Unless
 * nested members call for sub-levels from the start, a trial pass comes first; once it creates a
 * sub-level it is thrown away and the plan is made again with full_ set. The levels are then
 * written deepest first and the main level's results copied back to the query. Each pass lies
 * between the session's BeginBuild and EndBuild, which must stay paired on failure too.
 */
#include "dimmod/md_plan.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "dimmod/md_aggregates.h"
#include "dimmod/md_attribute.h"
#include "dimmod/md_condition_tree.h"
#include "dimmod/md_level_publish.h"
#include "dimmod/md_measure_grouping.h"
#include "dimmod/md_level_expression.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_qualifiers.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_script_emit.h"
#include "dimmod/md_universe.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {

namespace {

constexpr int kMaxPlanDepth = 100;
// A level computing this many measures with conditions of their own takes no more.
constexpr int kMaxConditionedFacts = 20;

}  // namespace

void CleanLevel(TMDProcessor& level) {
  // Members are collected first and removed afterwards, because removing them inside the loop
  // would change the list being walked.
  std::vector<TMDQueryMember*> dropped;
  for (TMDQueryMember* member : level.Members)
    if (member->Derived && member->AutoAdded && !member->ParentMember) dropped.push_back(member);
  for (TMDQueryMember* member : dropped) level.RemoveMember(member);
  for (TMDQueryMember* member : MembersOfKind(level, true))
    if (member->Conditions.Count() > 0 && !member->NestedFunction)
      AnalyseConditions(level, member->Conditions, true, true, false);
  // The tree has to be rebuilt before the next call, which analyses level.ConditionTree rather
  // than the flat conditions.
  BuildConditionTree(level);
  AnalyseConditions(level, level.ConditionTree, true, false, true);
}

namespace {

// Searches nested groups to any depth. Only a leaf's own two sides are classified, an empty side
// is skipped, and a kind other than 1, 3 or 4 makes the answer true.
bool AnyNonSimpleSide(TMDUniverse& universe, const TMDConditionList& list) {
  for (int i = 0; i < list.Count(); ++i) {
    const TMDCondition& condition = list.Item(i);
    if (AnyNonSimpleSide(universe, condition.Conditions())) return true;
    if (condition.Conditions().Count() > 0) continue;
    for (const std::string* side : {&condition.Attribute(), &condition.Value()}) {
      if (side->empty()) continue;
      const uint8_t kind = universe.ClassifyExpression(*side);
      if (kind != 1 && kind != 3 && kind != 4) return true;
    }
  }
  return false;
}

// A null list counts as an empty one. The comparison goes by position, so the same two conditions
// in swapped order are different.
bool SameConditions(const TMDConditionList* a, const TMDConditionList& b) {
  const int count = a ? a->Count() : 0;
  if (count != b.Count()) return false;
  for (int i = 0; i < count; ++i)
    if (!a->Item(i).Equals(b.Item(i))) return false;
  return true;
}

// What a member is planned with: the build's state.
class TMDPlanner {
 public:
  explicit TMDPlanner(TMDProcessor& query) : q_(query), universe_(*query.Universe) {}
  void Run(std::string& script);

 private:
  void DeleteAutoAddedFacts();
  void MakeWorkingCopy();
  bool PlanFacts();
  void CopyResultsBack();
  TMDProcessor* PlanMember(TMDProcessor* level, TMDQueryMember& member, int depth, const TMDConditionList* conditions,
                           bool side, bool merge);
  TMDProcessor* PlanRunningNested(TMDProcessor* level, TMDQueryMember& member, int depth, bool side, bool merge);
  TMDProcessor* ChooseTarget(TMDProcessor* level, TMDQueryMember& member, int depth, const TMDConditionList* conditions,
                             bool& side);
  void BindToTarget(TMDProcessor& target, TMDQueryMember& member, TMDProcessor* source, int depth, bool side,
                    bool countsSubLevels);
  void PlanUnionParts(TMDProcessor& target, TMDQueryMember& member, int depth, bool side, bool merge);
  TMDProcessor* FindLevel(TMDQueryMember& member, bool side, int depth, const TMDConditionList* conditions);
  TMDProcessor& CreateLevel(TMDQueryMember& member, bool side, int depth, const TMDConditionList* conditions);
  bool LevelMatches(TMDQueryMember& member, TMDProcessor& level, bool side, const TMDConditionList* conditions,
                    int depth);
  bool SameDimensions(TMDQueryMember& member, TMDProcessor& level);
  bool SameFacts(TMDQueryMember& member, TMDProcessor& level);
  bool Compatible(const TMDQueryMember& a, const TMDQueryMember& b);
  TStringList JoinKeys(TMDO& object);
  // In the trial pass the first sub-level already decides that the plan is made again, so the work
  // left in that pass is skipped.
  bool StopsEarly() const { return !full_ && !plan_.empty(); }
  // The main level or a continuation of its union chain: planned in every pass.
  bool InMainChain(const TMDProcessor* level) const {
    while (level && level->ParentUnion) level = level->ParentUnion;
    return level == main_.get();
  }
  void InitLevel(TMDProcessor& level, const std::string& name);

  TMDProcessor& q_;
  TMDUniverse& universe_;
  // Stands for the query during one pass; each pass makes a new one.
  std::unique_ptr<TMDProcessor> main_;
  // Owns the pass's sub-levels. Holding them by pointer keeps their addresses fixed while the
  // vector grows and is sorted, which shared_ and the members' PlannedInto rely on.
  std::vector<std::unique_ptr<TMDProcessor>> plan_;
  // Points into plan_, so it has to be reset before a new pass starts.
  TMDProcessor* shared_ = nullptr;
  // False in the trial pass; true when sub-levels are filled as well as created.
  bool full_ = false;
  // Set when an outermost build holds a measure with differing levels that is no grand total; the
  // plain measures then go through shared_.
  bool deep_ = false;
  bool outermost_ = false;
};

void TMDPlanner::DeleteAutoAddedFacts() {
  std::vector<TMDQueryMember*> dropped;
  // An auto-added fact stays only if it is derived and its aggregate kind is not 1. Run calls this
  // before each pass, so facts added along the way are not planned as the query's own.
  for (TMDQueryMember* member : MembersOfKind(q_, true))
    if (member->AutoAdded && !(member->Derived && member->AggregateKind != 1)) dropped.push_back(member);
  for (TMDQueryMember* member : dropped) q_.RemoveMember(member);
}

void TMDPlanner::InitLevel(TMDProcessor& level, const std::string& name) {
  level.JoinCompilation(q_);
  level.NoFilter = q_.NoFilter;
  level.SetName(name);
  // The level points at the query's prompts instead of holding its own, so the query has to
  // outlive it.
  level.SharedPrompts = &q_.EffectivePrompts();
  level.WithComments = q_.WithComments;
  // A level plans its members again in a build of its own: a measure at a
  // page's "_break" or "_line" level must group there as it does here, not
  // as a grand total.
  level.SpecialLevelAttrs = q_.SpecialLevelAttrs;
}

// Copies the filters and the dimension members only. The facts stay on the query and reach the
// main level one at a time through BindToTarget.
void TMDPlanner::MakeWorkingCopy() {
  main_ = std::make_unique<TMDProcessor>();
  TMDProcessor& m = *main_;
  InitLevel(m, q_.GetQueryName(""));
  m.PlanLevel = q_.PlanLevel;
  // The main level takes the members planned at depth 0 on the fact side.
  m.FactSide = true;
  m.IsSubQuery = q_.IsSubQuery;
  m.ColumnFilter = q_.ColumnFilter;
  // A set's or group's table names the columns its select fills.
  m.TargetColumns = q_.TargetColumns;
  m.Distinct = q_.Distinct && !q_.FactSide;
  m.NoLevelConditions = q_.NoLevelConditions;
  m.UseOrderKeys = q_.UseOrderKeys;
  m.Conditions.Assign(&q_.Conditions);
  m.SimpleFilters.Assign(q_.SimpleFilters);
  m.LevelConditions.Assign(&q_.LevelConditions);
  m.JoinFilters.Assign(&q_.JoinFilters);
  for (TMDQueryMember* member : MembersOfKind(q_, false)) {
    if (member->ParentMember) continue;
    TMDQueryMember& copy = m.AddDimMember();
    copy.SetExpression(member->Expression);
    copy.AggregateKind = member->AggregateKind;
    copy.ColumnName = member->ColumnName;
    copy.Visible = member->Visible;
    copy.AutoAdded = member->AutoAdded;
    copy.Derived = member->Derived;
    copy.TopLevel = member->TopLevel;
    copy.Origin = member->Origin;
  }
}

bool TMDPlanner::PlanFacts() {
  // Members with sub-members are planned before plain ones. The order shapes the plan, since
  // FindLevel offers later members the levels that earlier ones created.
  std::vector<TMDQueryMember*> facts;
  for (TMDQueryMember* member : MembersOfKind(q_, true))
    if (!member->ParentMember && !member->SubMembers.empty()) facts.push_back(member);
  for (TMDQueryMember* member : MembersOfKind(q_, true))
    if (!member->ParentMember && member->SubMembers.empty()) facts.push_back(member);
  for (TMDQueryMember* member : facts) {
    PlanMember(nullptr, *member, 0, &q_.LevelConditions, full_, q_.NoLevelConditions);
    if (StopsEarly()) return false;
  }
  return true;
}

void TMDPlanner::Run(std::string& script) {
  DeleteAutoAddedFacts();
  CleanLevel(q_);
  // Has to be read before BeginBuild below, which makes the session busy by itself.
  outermost_ = !q_.Session->Busy();
  bool pending = false;
  for (TMDQueryMember* member : MembersOfKind(q_, true)) {
    if (member->ParentMember) continue;
    ComputeMeasureLevels(q_, *member);
    if (outermost_ && !member->IsGrandTotal() && member->LevelsDiffer) deep_ = true;
    if (!member->SubMembers.empty() && !member->RunningKind) pending = true;
  }
  full_ = pending;
  // Counts the builds begun here and not yet ended, so that the catch block leaves a caller's
  // build open.
  int builds = 0;
  try {
    for (;;) {
      q_.Session->BeginBuild();
      ++builds;
      plan_.clear();
      shared_ = nullptr;
      MakeWorkingCopy();
      DeleteAutoAddedFacts();
      PlanFacts();
      // A trial pass without sub-levels is already the whole plan: one sum grouped by an attribute
      // of its own fact ends here with the main level alone.
      if (full_ || plan_.empty()) break;
      full_ = true;
      main_.reset();
      plan_.clear();
      // Lowered before EndBuild, so that an exception from that call does not make the catch block
      // end the same build twice.
      --builds;
      q_.Session->EndBuild();
      q_.Lookups.clear();
    }
    CleanLevel(*main_);
    // A level reads tables that deeper levels fill, so the deepest are written first. The stable
    // sort keeps the order of creation among levels of equal depth.
    std::stable_sort(plan_.begin(), plan_.end(), [](const auto& a, const auto& b) { return a->PlanLevel > b->PlanLevel; });
    std::vector<TMDProcessor*> levels;
    for (const auto& level : plan_) levels.push_back(level.get());
    script = SectionedScript(q_, *main_, levels);
    CopyResultsBack();
  } catch (...) {
    main_.reset();
    if (builds) q_.Session->EndBuild();
    q_.Lookups.clear();
    plan_.clear();
    throw;
  }
  main_.reset();
  q_.Session->EndBuild();
  q_.Lookups.clear();
  plan_.clear();
}

// Runs while main_ still exists. Columns the query already has are skipped, and added facts are
// marked AutoAdded so that a later run can tell them from the query's own.
void TMDPlanner::CopyResultsBack() {
  for (TMDQueryMember* member : MembersOfKind(*main_, true)) {
    if (q_.FindMember(member->ColumnName)) continue;
    TMDQueryMember& added = q_.AddFactMember();
    added.SetExpression(member->Expression);
    added.ColumnName = member->ColumnName;
    added.HasTildeLevel = member->HasTildeLevel;
    added.SummaryKind = member->LevelKind();
    added.MeasureLevels.Assign(member->MeasureLevels);
    added.AutoAdded = true;
  }
  for (TMDQueryMember* member : MembersOfKind(q_, false))
    if (TMDQueryMember* counterpart = main_->FindMember(member->ColumnName))
      member->OptionalJoin = counterpart->OptionalJoin;
  q_.SelectColumns = main_->SelectColumns;
  q_.FromText = main_->FromText;
  q_.PostFilterText = main_->PostFilterText;
  q_.Tables.Assign(main_->Tables);
}

TMDProcessor* TMDPlanner::PlanRunningNested(TMDProcessor* level, TMDQueryMember& member, int depth, bool side,
                                            bool merge) {
  // Only the sub-members are planned, and at the same depth: the member itself is bound to no
  // level here. Its conditions become their level conditions if it aggregates.
  for (TMDQueryMember* sub : member.SubMembers)
    PlanMember(nullptr, *sub, depth, member.AggregateKind != 0 ? &member.Conditions : nullptr, side, merge);
  if (level) return level;
  return depth == 0 ? main_.get() : nullptr;
}

// Tries, in this order, the level the caller forces, the main level at depth 0, the shared level,
// an existing level that matches, and a new one.
TMDProcessor* TMDPlanner::ChooseTarget(TMDProcessor* level, TMDQueryMember& member, int depth,
                                       const TMDConditionList* conditions, bool& side) {
  if (level) return level;
  if (depth == 0) return main_.get();
  if (deep_ && !member.IsGrandTotal() && !member.LevelsDiffer && depth == 1 && !member.Computed &&
      !ReadsAtOwnGrain(member)) {
    // The first plain measure gives the shared level its dimensions and conditions; later ones
    // join it without a LevelMatches test.
    if (!shared_) shared_ = &CreateLevel(member, true, 1, conditions);
    // The reference changes the caller's side too, so PlanMember goes on with the side this level
    // was created for.
    side = true;
    return shared_;
  }
  if (TMDProcessor* found = FindLevel(member, side, depth, conditions)) return found;
  return &CreateLevel(member, side, depth, conditions);
}

// Places a member in a level and returns that level, after planning whatever has to be computed
// below it. A non-null level forces the target, as for union continuations; depth counts from this
// query, and side flips with each step down.
TMDProcessor* TMDPlanner::PlanMember(TMDProcessor* level, TMDQueryMember& member, int depth,
                                     const TMDConditionList* conditions, bool side, bool merge) {
  if (member.RunningKind && member.NestedFunction) return PlanRunningNested(level, member, depth, side, merge);
  TMDProcessor* target = ChooseTarget(level, member, depth, conditions, side);
  // In the trial pass a sub-level is created but not filled, for its existence alone brings on the
  // full pass.
  if (!InMainChain(target) && !full_) return target;
  // Sub-levels plan themselves in builds of their own: their depth counts from the query's.
  if (q_.PlanLevel + depth > kMaxPlanDepth)
    throw Exception(std::string("Não foi possível criar um plano para a consulta solicitada (nível do plano maior que 100)."_w));
  {
    TMDProcessor* source = nullptr;
    bool counts = false;
    if (!member.Literal) {
      // True if the target can compute the member itself. The full pass rules this out at depth 0,
      // so plain measures are computed below and read back; with deep_ set, plain measures are not
      // computed at depth 1 either and go one level further down.
      const bool matches = (!full_ || depth > 0) && LevelMatches(member, *target, side || depth == 0, conditions, depth) &&
                           (side || !member.NestedFunction || member.SubMembers.size() <= 1) &&
                           (!deep_ || member.IsGrandTotal() || member.LevelsDiffer || depth != 1);
      const bool merge_next = merge && target->NoLevelConditions;
      if (matches || (!member.SubMembers.empty() && (!member.NestedFunction || member.RunningKind))) {
        // Sub-members normally hand down their own conditions as level conditions. A nested
        // function of aggregate kind 0 hands down null, which makes a new level set NoAutoFacts.
        const bool pass = member.AggregateKind != 0 || !member.NestedFunction;
        for (TMDQueryMember* sub : member.SubMembers)
          if (!sub->Literal) PlanMember(nullptr, *sub, depth + 1, pass ? &sub->Conditions : nullptr, !side, merge_next);
      } else {
        // The same member is planned again one level deeper; this level then reads the finished
        // column from source.
        source = PlanMember(nullptr, member, depth + 1, nullptr, !side, merge_next);
      }
      counts = true;
    }
    // Binding waits for the recursion above, because the expression depends on the source level it
    // returned.
    BindToTarget(*target, member, source, depth, side, counts);
    if (merge) target->AsView = false;
    // A sub-level is cleaned after each member bound to it; the main level waits until Run has the
    // whole plan.
    if (target != main_.get()) CleanLevel(*target);
    // With a source, the facts were read further down and any grouping level was joined there, so
    // this level needs none.
    if (!source) GroupingLevel(q_, *target, member);
    // The parent binds once this call returns, so the level must be published as an object by
    // then.
    if (depth > 0) LevelAsObject(q_, *target);
    // The main level chains union parts itself only while the plan has no sub-levels.
    if ((target != main_.get() || plan_.empty()) && !StopsEarly()) PlanUnionParts(*target, member, depth, side, merge);
  }
  return target;
}

// Writes the member's expression for the target and adds it there as a fact, or reuses the fact
// already standing under that column name.
void TMDPlanner::BindToTarget(TMDProcessor& target, TMDQueryMember& member, TMDProcessor* source, int depth, bool side,
                              bool countsSubLevels) {
  if (StopsEarly()) return;
  member.PlannedInto = &target;
  member.LevelName = target.Name();
  // At depth 0 of a query with PlanLevel 0, computed and running members are marked as planned but
  // get no column in the main level.
  const bool writes = depth > 0 || q_.PlanLevel > 0 || !(member.Computed || member.RunningKind);
  std::string expression;
  if (IsBlobLike(member.DataType) || member.Literal) {
    expression = member.RawExpression;
  } else {
    expression = RemoveLevelQualifier(LevelExpression(member, source, target, side, depth == 0));
    if (member.NestedFunction && AnyNonSimpleSide(universe_, member.Conditions))
      expression = RemoveFilterQualifier(expression, true);
  }
  ComputeMeasureLevels(q_, member);
  if (writes) {
    TMDQueryMember* existing = target.FindMember(member.ColumnName);
    TMDQueryMember* copy = existing && existing->IsFact() ? existing : nullptr;
    const bool added = !copy;
    // A fact found under the same column name keeps its expression and type. It only loses its
    // AutoAdded mark, because a member now asks for it.
    if (copy) {
      copy->AutoAdded = false;
    } else {
      copy = &target.AddFactMember();
      copy->SetExpression(expression);
      copy->DataType = member.DataType;
      copy->DataSize = member.DataSize;
      copy->DataDecimals = member.DataDecimals;
      // The source level groups by level keys, the target by what it selects:
      // its rows are combined again, except a union chain's, which stay apart.
      // A level at the target's own grain gives one value per group, which the
      // join repeats once per key: the minimum takes it once.
      if (source && !source->NextUnion)
        copy->ReaggregateKind = source->OwnGrain ? akMin : ReaggregateKindOf(member.AggregateKind);
    }
    copy->ColumnName = member.ColumnName;
    // The level joins a union chain at its own grain through the dimensions'
    // attributes, which repeat its rows once per key: one of each is kept.
    if (source && source->OwnGrain && source->NextUnion) target.Distinct = true;
    const bool computedBelow = !member.SubMembers.empty() && side && depth > 0;
    if (IsBlobLike(copy->DataType) && depth > 0) copy->AutoAdded = true;
    TakeOverPlanned(*copy, member);
    copy->HasTildeLevel = member.HasTildeLevel;
    // A sub-level computes the member at its own grouping; a level reading
    // the member from the sub-level that computed it reads a plain column.
    copy->LevelOverrides.Assign(member.LevelOverrides);
    // The level that computed the member filtered its facts already.
    if (source)
      for (TMDMeasureLevelList* levels : {&copy->MeasureLevels, &copy->LevelOverrides})
        levels->RemoveIf([](const TMDMeasureLevel& entry) { return !entry.Direction.empty(); });
    // Removing the direction entries may have emptied the list; the "~" entry makes sure that a
    // sub-level's copy has at least one override.
    if (depth > 0 && copy->LevelOverrides.Count() == 0) copy->LevelOverrides.AddLevel().LevelName = "~";
    copy->TopLevel = (computedBelow && copy->Derived) || member.TopLevel || outermost_;
    // Only a new copy takes the member's mark. A reused one has just had it cleared, and an
    // auto-added member must not set it again.
    if (added && &target == main_.get()) copy->AutoAdded = member.AutoAdded;
    if (!copy->ParentMember && (copy->LevelsDiffer || member.LevelsDiffer || copy->IsGrandTotal()))
      target.OwnGrouping = true;
  }
  target.HasSubLevels = countsSubLevels;
}

// Adds one continuation per part, each owned by the level before it. With target query_1, one part
// gives uq_query_1 and a second uq_uq_query_1.
void TMDPlanner::PlanUnionParts(TMDProcessor& target, TMDQueryMember& member, int depth, bool side, bool merge) {
  TMDProcessor* last = &target;
  for (const auto& part : member.UnionParts) {
    auto next = std::make_unique<TMDProcessor>();
    TMDProcessor& level = *next;
    InitLevel(level, "uq_" + last->Name());
    last->NoFilter = q_.NoFilter;
    level.ParentUnion = last;
    level.NoAutoFacts = last->NoAutoFacts;
    level.NoLevelConditions = last->NoLevelConditions;
    level.AsView = last->AsView;
    level.PlanLevel = last->PlanLevel;
    level.Conditions.Assign(&last->Conditions);
    level.SimpleFilters.Assign(last->SimpleFilters);
    // Each continuation repeats the dimensions of the level before it, so that the selects of the
    // chain list the same columns.
    for (TMDQueryMember* dim : MembersOfKind(*last, false)) {
      TMDQueryMember& copy = level.AddDimMember();
      copy.SetExpression(dim->Expression);
      copy.ColumnName = dim->ColumnName;
      copy.AutoAdded = dim->AutoAdded;
    }
    // After the move next is empty, but level still refers to the object, which last now owns.
    last->NextUnion = std::move(next);
    // Passing the level forces ChooseTarget to use it; a search could place the part elsewhere.
    PlanMember(&level, *part, depth, nullptr, side, merge);
    last = &level;
  }
}

TMDProcessor* TMDPlanner::FindLevel(TMDQueryMember& member, bool side, int depth, const TMDConditionList* conditions) {
  // Union parts and the members that carry them do not share a level, so null is returned and the
  // caller creates one.
  if (member.UnionPart || !member.UnionParts.empty()) return nullptr;
  TMDProcessor* remembered = nullptr;
  // Walks from the newest level back. A matching level that already has the member's column wins
  // at once; failing that, the newest match is taken.
  for (auto it = plan_.rbegin(); it != plan_.rend(); ++it) {
    TMDProcessor& level = **it;
    if (level.OwnGrain != ReadsAtOwnGrain(member) || !LevelMatches(member, level, side, conditions, depth)) continue;
    if (level.FindMember(member.ColumnName)) return &level;
    if (!remembered) remembered = &level;
  }
  return remembered;
}

TMDProcessor& TMDPlanner::CreateLevel(TMDQueryMember& member, bool side, int depth, const TMDConditionList* conditions) {
  auto created = std::make_unique<TMDProcessor>();
  TMDProcessor& level = *created;
  InitLevel(level, "query_" + std::to_string(q_.Session->NextNumber() + 1));
  level.WithComments = false;
  // Null and empty conditions differ here: both set NoLevelConditions, but only null sets
  // NoAutoFacts.
  level.NoAutoFacts = conditions == nullptr;
  level.FactSide = side;
  level.NoLevelConditions = !conditions || conditions->Count() == 0;
  // The filters come from the query the member belongs to, not from q_.
  const TMDQueryDef& owner = *member.Query;
  level.Conditions.Assign(&owner.Conditions);
  level.SimpleFilters.Assign(owner.SimpleFilters);
  level.AsView = q_.AsView || !member.HasTildeLevel;
  level.IsSubQuery = true;
  if (conditions) level.LevelConditions.Assign(conditions);
  // Depth is absolute: a sub-level's own build with PlanLevel 3 that goes down 2 creates level 5.
  level.PlanLevel = q_.PlanLevel + depth;
  AddLevelDimensions(q_, level, member);
  // From here on StopsEarly is true in a trial pass. The reference returned stays valid, since
  // only the owning pointer moved.
  plan_.push_back(std::move(created));
  return level;
}

// Tells whether the level can take the member beside the facts it already holds, which needs the
// same side, grouping, qualifiers and level conditions.
bool TMDPlanner::LevelMatches(TMDQueryMember& member, TMDProcessor& level, bool side, const TMDConditionList* conditions,
                              int depth) {
  // A level with a union chain takes no further member, since its continuations would lack the new
  // column.
  if (level.NextUnion || level.PlanLevel < depth || level.FactSide != side) return false;
  // A grouping level filters every fact its level reads: a member with
  // grouping entries is computed alone, in a sub-level (the main level of
  // that sub-level's own build).
  if (level.Preparation) return false;
  if (HasGroupingEntry(member) &&
      (!MembersOfKind(level, true).empty() || (&level == main_.get() && q_.PlanLevel == 0)))
    return false;
  if (!SameDimensions(member, level) || !SameFacts(member, level)) return false;
  TStringList qualifiers;
  const std::vector<TMDQueryMember*> facts = MembersOfKind(level, true);
  for (TMDQueryMember* fact : facts)
    for (const std::string& qualifier : fact->Qualifiers) qualifiers.push_back(qualifier);
  // A level without facts accepts any qualifiers; the first fact bound to it sets them for those
  // that follow.
  if (!facts.empty() && !SameStrings(SortedUnique(qualifiers), SortedUnique(member.Qualifiers))) return false;
  std::vector<const TMDQueryMember*> parts;
  auto collect = [&](auto& self, const TMDQueryMember& of) -> void {
    for (const TMDQueryMember* sub : of.SubMembers) {
      parts.push_back(sub);
      self(self, *sub);
    }
    for (const auto& part : of.UnionParts) {
      parts.push_back(part.get());
      self(self, *part);
    }
  };
  collect(collect, member);
  // A level that already holds one of the member's sub-members or union parts, however deeply
  // nested, is refused.
  for (const TMDQueryMember* part : parts)
    if (level.FindMember(part->ColumnName)) return false;
  const auto conditioned = std::count_if(facts.begin(), facts.end(), [](const TMDQueryMember* fact) { return fact->Conditions.Count() > 0; });
  // The count excludes the member being placed: with 20 conditioned facts a 21st still gets in,
  // and with 21 the level is full.
  if (conditioned > kMaxConditionedFacts) return false;
  return SameConditions(conditions, level.LevelConditions);
}

// Compares the grouping the member needs with the level's grouping dimensions as sorted sets, so
// neither order nor repetition matters.
bool TMDPlanner::SameDimensions(TMDQueryMember& member, TMDProcessor& level) {
  TStringList dims;
  for (TMDQueryMember* dim : MembersOfKind(level, false))
    if (dim->IsGroupingMember()) dims.push_back(QualifiedAttribute(universe_, *dim));
  if (!SameStrings(OwnGroupingOf(q_, member, false), SortedUnique(dims))) return false;
  TStringList level_ignored, member_ignored;
  bool grouping_fact = false;
  // A fact that neither aggregates nor is an expression shares its level only with a member of the
  // same expression. For grouping facts, the names of the levels whose filter is ignored must
  // agree too.
  for (TMDQueryMember* fact : MembersOfKind(level, true)) {
    if (fact->AggregateKind == 0 && !fact->IsExpression && !SameTextAscii(fact->Expression, member.Expression))
      return false;
    if (!fact->IsGroupingMember()) continue;
    grouping_fact = true;
    const TMDMeasureLevelList& levels = fact->EffectiveLevels();
    for (int i = 0; i < levels.Count(); ++i)
      if (levels.Item(i).IgnoreFilter) level_ignored.push_back(levels.Item(i).LevelName);
  }
  if (!grouping_fact) return true;
  const TMDMeasureLevelList& own = member.EffectiveLevels();
  for (int i = 0; i < own.Count(); ++i)
    if (own.Item(i).IgnoreFilter) member_ignored.push_back(own.Item(i).LevelName);
  return SameStrings(SortedUnique(level_ignored), SortedUnique(member_ignored));
}

// Lists what the object can be joined through: the far side of each related attribute, or the
// object's own name for a degenerate one. Two facts related to the same key of one dimension give
// the same entry.
TStringList TMDPlanner::JoinKeys(TMDO& object) {
  TStringList keys;
  for (int i = 0; i < object.Attributes->Count(); ++i) {
    TMDOAttribute& attribute = object.Attributes->Item(i);
    std::string other, field;
    if (universe_.FindRelationByAttribute(object.Name, attribute.Name, other, field))
      keys.push_back(other + "." + field);
    else if (attribute.IsDegenerateNonKey())
      keys.push_back(object.Name + "$" + object.Name + "." + attribute.FullName);
  }
  return SortedUnique(keys);
}

bool TMDPlanner::Compatible(const TMDQueryMember& a, const TMDQueryMember& b) {
  // Members without a common object on both sides agree only by column name.
  if (a.CommonObject.empty() || b.CommonObject.empty()) return SameTextAscii(a.ColumnName, b.ColumnName);
  TMDO* first = universe_.Objects->FindByAlias(a.CommonObject);
  TMDO* second = universe_.Objects->FindByAlias(b.CommonObject);
  if (!first || !second) return SameTextAscii(a.CommonObject, b.CommonObject);
  if (q_.NoLevelConditions) {
    if (!SameTextAscii(first->Name, second->Name)) return false;
    // Names the objects a member reads: its own and those its conditions mention. Without level
    // conditions both members need the same set, otherwise it is enough that their join keys
    // agree.
    auto objects = [&](const TMDQueryMember& m, TMDO& o) {
      TStringList names{o.Name};
      for (int i = 0; i < m.Conditions.Count(); ++i) {
        std::string object, attribute;
        universe_.DecodeExpression(m.Conditions.Item(i).Attribute(), object, attribute, false);
        if (!object.empty()) names.push_back(object);
      }
      return SortedUnique(names);
    };
    return SameStrings(objects(a, *first), objects(b, *second));
  }
  return SameStrings(JoinKeys(*first), JoinKeys(*second));
}

bool TMDPlanner::SameFacts(TMDQueryMember& member, TMDProcessor& level) {
  // Incompatible members still share a level when neither of them aggregates.
  for (TMDQueryMember* fact : MembersOfKind(level, true))
    if (!Compatible(*fact, member) && (fact->AggregateKind != 0 || member.AggregateKind != 0)) return false;
  return true;
}

}  // namespace

void BuildPlan(TMDProcessor& query, std::string& script) { TMDPlanner(query).Run(script); }

}  // namespace kuv::MDModel
