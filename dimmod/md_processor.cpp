#include "dimmod/md_processor.h"

#include "dimmod/md_object.h"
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
    SetSession(session.get());
    owned_session_ = std::move(session);
    OwnsSession = true;
  }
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

std::string TMDProcessor::GetQueryName(std::string_view prefix) const {
  if (Anonymous) return {};
  const std::string base = Name().empty() ? AltName : Name();
  if (!(NamePrefix + base).empty()) return std::string(prefix) + NamePrefix + base;
  return PlanLevel == 0 ? "MAIN" : "";
}

std::string TMDProcessor::Translate(std::string_view text) const { return MDModel::Translate(*Session, text); }

}  // namespace kuv::MDModel
