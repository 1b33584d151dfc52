#include "dimmod/md_session.h"

#include <algorithm>

#include "dimmod/md_universe.h"

namespace kuv::MDModel {

namespace {

constexpr int kSessionBuckets = 1000;

}  // namespace

TMDSession::TMDSession(TMDUniverse* universe, bool resetOnEnd)
    : Universe(universe),
      Translations(kSessionBuckets),
      UsedNames(kSessionBuckets),
      NameSet(kSessionBuckets),
      ResetOnEnd(resetOnEnd) {
  Translations.SetCompareMode(THashCompare::IgnoreCase);
  Translations.SetOwnership(THashOwnership::Object);
}

TMDSession::~TMDSession() {
  while (!Processors.empty()) {
    TMDSessionProcessor* first = Processors.front();
    first->SetSession(nullptr);
    // A processor that did not detach itself is dropped all the same.
    if (!Processors.empty() && Processors.front() == first) Processors.erase(Processors.begin());
  }
}

void TMDSession::BeginBuild() {
  if (BusyCount++ != 0) return;
  Counter = 0;
  NameSet.Clear();
  BuildNames.clear();
}

void TMDSession::EndBuild() {
  if (BusyCount == 0) return;
  if (--BusyCount != 0) return;
  // A processor's reset may free others (its sub-queries), which leave the list.
  const std::vector<TMDSessionProcessor*> processors = Processors;
  for (TMDSessionProcessor* processor : processors)
    if (std::find(Processors.begin(), Processors.end(), processor) != Processors.end()) processor->ResetPlan();
  if (Universe) Universe->Purge();
  if (ResetOnEnd) ForgetNames();
}

void TMDSession::ForgetNames() {
  NameSet.Clear();
  Translations.Clear();
  UsedNames.Clear();
}

bool TMDSession::ReserveName(std::string_view name) {
  if (NameSet.Contains(name)) return false;
  NameSet.AddKey(name);
  return true;
}

void TMDSession::AddProcessor(TMDSessionProcessor* processor) { Processors.push_back(processor); }

void TMDSession::RemoveProcessor(TMDSessionProcessor* processor) {
  auto found = std::find(Processors.begin(), Processors.end(), processor);
  if (found != Processors.end()) Processors.erase(found);
}

}  // namespace kuv::MDModel
