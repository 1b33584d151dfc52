/*
 * Turns a query text into members and conditions and then into a script. A universe has to be set
 * first, because SetQueryText classifies each member expression against it. Prepare then removes
 * what the previous compilation added and calls BuildScript, which keeps its result in Script. The
 * session is either owned or borrowed from another processor, and changes of universe, joining and
 * destruction all go through SetSession.
 */
#include "dimmod/md_processor.h"

#include "dimmod/md_condition_text.h"
#include "dimmod/md_level_select.h"
#include "dimmod/md_plan.h"
#include "dimmod/md_serialization_script.h"
#include "dimmod/md_condition.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/mdq_parser.h"
#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "dimmod/md_translate.h"
#include "dimmod/md_universe.h"
#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

TMDProcessor::TMDProcessor() = default;

TMDProcessor::~TMDProcessor() {
  SetSession(nullptr);
  ClearMembers();
}

void TMDProcessor::SetUniverse(TMDUniverse* universe) {
  if (universe == Universe) return;
  Universe = universe;
  SetSession(nullptr);
  if (universe) {
    auto session = std::make_unique<TMDSession>(universe, false);
    // SetSession clears OwnsSession, so ownership is recorded only after it returns; setting the
    // flag earlier would be undone.
    SetSession(session.get());
    owned_session_ = std::move(session);
    OwnsSession = true;
  }
  DoChanged();
}

// Shares the session of the given query without owning it: OwnsSession stays false, so this
// processor later only unregisters from it.
void TMDProcessor::JoinCompilation(TMDProcessor& query) {
  SetSession(nullptr);
  Universe = query.Universe;
  SetSession(query.Session);
  DoChanged();
}

void TMDProcessor::SetSession(TMDSession* session) {
  if (session == Session) return;
  if (Session) Session->RemoveProcessor(this);
  if (OwnsSession) {
    // The session detaches its processors when it goes.
    Session = nullptr;
    owned_session_.reset();
  }
  Session = session;
  OwnsSession = false;
  if (Session) Session->AddProcessor(this);
}

void TMDProcessor::ResetPlan() {
  for (TMDQueryMember* member : Members) member->Reset();
  Lookups.clear();
  FactObjects.Clear();
  DimObjects.Clear();
}

void TMDProcessor::Clear() {
  QueryText.clear();
  ClearMembers();
  Prompts.Clear();
  ConditionTree.Clear();
  JoinFilters.Clear();
}

// An anonymous query has no name at all. With prefix "Q_", NamePrefix "A", an empty Name and
// AltName "B" the result is "Q_AB". When all name parts are empty the prefix is dropped too,
// giving "MAIN" at plan level 0 and an empty string deeper down.
std::string TMDProcessor::GetQueryName(std::string_view prefix) const {
  if (Anonymous) return {};
  const std::string base = Name().empty() ? AltName : Name();
  if (!(NamePrefix + base).empty()) return std::string(prefix) + NamePrefix + base;
  return PlanLevel == 0 ? "MAIN" : "";
}

void TMDProcessor::SetQueryText(const std::string& text) {
  Unprepare();
  CheckUniverse();
  if (text == QueryText) return;
  Clear();
  // A borrowed session also serves another processor, so only an owner makes it forget names.
  if (OwnsSession) Session->ForgetNames();
  MDExpr::TMDQParser parser;
  parser.Parse(text);
  const MDExpr::TMDQRootBlock& root = *parser.Root();
  auto add_member = [&](const MDExpr::TMDQMemberBlock& block) {
    const std::string expression = block.MemberText();
    // Kinds 2, 6 and 7 become fact members, any other kind a dimension member. The cast gives both
    // branches of the conditional a common type.
    const uint8_t kind = Universe->ClassifyExpression(expression);
    TMDQueryMember& member =
        (kind == 2 || kind == 6 || kind == 7) ? static_cast<TMDQueryMember&>(AddFactMember()) : AddDimMember();
    member.SetExpression(expression);
    if (!block.Alias().empty()) member.SetCaption("");
    member.Alias = block.Alias();
  };
  if (const auto* serialize = root.SerializeBlock()) {
    QueryKind = 1;
    for (int i = 0; i < serialize->Count(); ++i) add_member(serialize->Member(i));
  } else if (const auto* select = root.SelectBlock()) {
    QueryKind = 0;
    Distinct = select->Distinct();
    for (int i = 0; i < select->Count(); ++i) add_member(select->Member(i));
  } else if (root.DeleteBlock()) {
    // A delete text is accepted here without adding members; BuildScript rejects it later.
    QueryKind = 2;
  }
  Conditions.Clear();
  if (root.WhereBlock()) ConditionsFromBlock(Conditions, *root.WhereBlock());
  // Stored last: if parsing throws, QueryText stays empty after Clear, so a retry with the same
  // text is parsed again instead of returning early.
  QueryText = text;
}

namespace {

void ResetAnalysis(TMDConditionList& list) {
  list.AnalysisBytes[0] = 0;
  for (int i = 0; i < list.Count(); ++i) {
    TMDCondition& condition = list.Item(i);
    condition.Active = condition.HasValue = true;
    condition.LevelClass = 0;
    condition.Members.clear();
    ResetAnalysis(condition.Conditions());
  }
}

}  // namespace

void TMDProcessor::Prepare(std::string& script) {
  Preparing = true;
  TMDPromptList& prompts = EffectivePrompts();
  prompts.Preparing = true;
  try {
    Prompts.RemoveAutoAdded();
    ResetAnalysis(ConditionTree);
    // Members the previous compilation added (hidden members of conditions
    // and join columns of exists sub-queries, of both kinds) go.
    std::vector<TMDQueryMember*> added;
    // Collected first, because RemoveMember changes the list this loop walks.
    for (TMDQueryMember* member : Members)
      if (member->AutoAdded) added.push_back(member);
    for (TMDQueryMember* member : added) RemoveMember(member);
    for (TMDQueryMember* member : Members)
      if (member->IsFact()) member->Reset();
    if (Universe) BuildScript(script);
  } catch (...) {
    prompts.Preparing = Preparing = false;
    // A failed compilation also counts as prepared; the exception still reaches the caller.
    Prepared = true;
    throw;
  }
  prompts.Preparing = Preparing = false;
  Prepared = true;
}

void TMDProcessor::BuildScript(std::string& script) {
  if (QueryKind == 2) throw Exception(std::string("Consulta delete não suportada pelo compilador"_w));
  if (QueryKind == 1) {
    std::string text;
    TMDO* cls = nullptr;
    Session->BeginBuild();
    try {
      SerializationScript(*this, nullptr, "", text, cls, "");
    } catch (...) {
      // EndBuild has to match BeginBuild on the failure path too. Script is assigned only after
      // success, so an exception leaves the earlier text in place.
      Session->EndBuild();
      throw;
    }
    Session->EndBuild();
    script = Script = text;
    return;
  }
  // A select is planned again only after a change; otherwise the stored Script is returned.
  // Serialization above is rebuilt on each call.
  if (Modified || ChangedFlag) {
    std::string text;
    BuildPlan(*this, text);
    Script = text;
  }
  script = Script;
}

namespace {

// The objects of fact members (or members bound to a fact) and the objects
// with conditions of their own, over members and their sub-members.
void CollectSharingNames(TMDUniverse& universe, const std::vector<TMDQueryMember*>& members, TStringList& facts,
                         TStringList& conditioned) {
  for (TMDQueryMember* member : members) {
    // Sub-members come before the name check, so those under a member without an object name still
    // count.
    CollectSharingNames(universe, member->SubMembers, facts, conditioned);
    if (member->ObjectName.empty()) continue;
    TMDO* object = member->MDO ? member->MDO : universe.Objects->FindByAlias(member->ObjectName);
    if (member->IsFact() || (object && object->GetMDOType() == mtFact)) AddSorted(facts, member->ObjectName);
    if (object && (object->Conditions->Count() > 0 || object->QualifiedConditions->Count() > 0))
      AddSorted(conditioned, member->ObjectName);
  }
}

}  // namespace

// Compares names only, in sorted order, so member order is irrelevant. Two queries on different
// dimension objects, with no facts and no object conditions, compare as the same.
bool TMDProcessor::SameAs(const TMDProcessor& other) const {
  if (NoLevelConditions != other.NoLevelConditions || !Universe || !other.Universe) return false;
  TStringList facts, conditioned, other_facts, other_conditioned;
  CollectSharingNames(*Universe, Members, facts, conditioned);
  CollectSharingNames(*other.Universe, other.Members, other_facts, other_conditioned);
  return SameStrings(facts, other_facts) && SameStrings(conditioned, other_conditioned);
}

void TMDProcessor::AddUsedObjects(TStringSet& names) const {
  for (const auto& member : DimMembers)
    if (!member->ObjectName.empty()) names.Add(member->ObjectName);
}

// Dereferences Session, so a universe must be set or a compilation joined beforehand.
std::string TMDProcessor::Translate(std::string_view text) const { return MDModel::Translate(*Session, text); }

}  // namespace kuv::MDModel
