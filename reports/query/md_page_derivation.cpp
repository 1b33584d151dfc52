/*
 * Spares queries by computing a sub-dataset's rows from rows that others fetch. PlanDerivations
 * tries pairs of active queries with TryDerive and leaves in each target's DerivePlan the sources
 * that together give its members, or nothing. Derive later regroups those sources to the target's
 * columns, joins the groups on the target's dimensions and puts the result into the target. Column
 * names are compared without regard to ASCII case.
 */
#include <algorithm>

#include "dimmod/md_processor.h"
#include "dimmod/md_query_member.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "reports/query/md_page_dataset.h"
#include "reports/query/md_page_planner.h"
#include "server/common/recordops/merge_join.h"
#include "server/common/recordops/recordset_group.h"
#include "server/common/remote/client_recordset.h"

namespace kuv::Reports {

using MDModel::TMDProcessor;
using MDModel::TMDQueryMember;

namespace {

// The members a derivation must give: those the server answers (running
// members are computed over the result afterwards).
std::vector<TMDQueryMember*> DerivedMembers(TMDProcessor& query) {
  std::vector<TMDQueryMember*> members;
  for (TMDQueryMember* member : query.Members)
    if (member->RunningKind == 0) members.push_back(member);
  return members;
}

// Keeps the list sorted and free of names that differ only in case; PlanDerivations relies on that
// when it compares the size of CoveredNames with the number of members.
void InsertSorted(std::vector<std::string>& names, const std::string& name) {
  auto less = [](const std::string& a, const std::string& b) { return CompareTextAscii(a, b) < 0; };
  auto at = std::lower_bound(names.begin(), names.end(), name, less);
  if (at == names.end() || !SameTextAscii(*at, name)) names.insert(at, name);
}

bool PlanUses(const TDerivePlan& plan, const TMDPageSubDataSet* source) {
  return std::any_of(plan.Items.begin(), plan.Items.end(),
                     [&](const auto& item) { return item->Source == source; });
}

bool Covers(const std::vector<std::string>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameTextAscii(n, name); });
}

}  // namespace

// Partial sources pile up in the plan until one source answers the whole query. Of two equal
// queries the first plans to derive from the second; the second then finds itself in the first's
// plan, is refused that source and still has to run.
void TMDPageDataSet::PlanDerivations() {
  for (TMDPageSubDataSet* target : SubDataSets) {
    if (!target || !target->ActiveQuery || dynamic_cast<TMDPageDataSet*>(target)) continue;
    target->DerivePlan.Clear();
    for (TMDPageSubDataSet* source : SubDataSets)
      if (source && source != target && source->ActiveQuery && TryDerive(*target, *source)) break;
    TDerivePlan& plan = target->DerivePlan;
    // Partial sources help only together: if a target has three members and the plan covers two, a
    // column would be missing, so the plan is dropped.
    if (!plan.Items.empty() && DerivedMembers(*target->MDQuery()).size() != plan.CoveredNames.size()) plan.Clear();
  }
}

// True means that the two queries are the same, which ends the search. A usable partial source
// joins the plan too, but gives false.
bool TMDPageDataSet::TryDerive(TMDPageSubDataSet& target, TMDPageSubDataSet& source) {
  if (!target.ActiveQuery || !source.ActiveQuery || target.HasOwnConditions || source.HasOwnConditions ||
      PlanUses(source.DerivePlan, &target) || PlanUses(target.DerivePlan, &source))
    return false;
  TMDProcessor* query = target.MDQuery();
  TMDProcessor* from = source.MDQuery();
  if (!query || !from) return false;
  auto item = std::make_unique<TDerivePlanItem>();
  item->Source = &source;
  bool answer = query->GetMemberCount() > 0 && query->SameAs(*from);
  int32_t facts = 0;
  for (TMDQueryMember* member : DerivedMembers(*query)) {
    TMDQueryMember* found = from->FindMember(member->ColumnName);
    // A measure the source does not aggregate cannot be regrouped, nor can
    // a missing dimension be made up.
    if ((found && found->IsFact() && found->SummaryKind == 0) || (!found && !member->IsFact())) {
      item.reset();
      answer = false;
      break;
    }
    if (member->IsFact()) {
      if (found) ++item->MatchedFacts;
      ++facts;
    }
    // With two measures wanted and one found, MatchedFacts is 1 and Complete false; the item still
    // stays, as another source may give the second measure.
    item->Complete = item->MatchedFacts == facts;
    if (found) InsertSorted(item->Names, found->ColumnName);
  }
  if (item && ((item->MatchedFacts == 0 && facts > 0) || query->GetMemberCount() == 0)) item.reset();
  if (item) {
    for (const std::string& name : item->Names) InsertSorted(target.DerivePlan.CoveredNames, name);
    target.DerivePlan.Items.push_back(std::move(item));
  }
  return answer;
}

void TMDPageDataSet::Derive(TMDPageSubDataSet& target) {
  TDerivePlan& plan = target.DerivePlan;
  for (auto& item : plan.Items) {
    TkuvRecordset* rows = item->Source->GetResultRecordset();
    const int32_t count = rows ? rows->RecordCount() : 0;
    // More fields and fewer rows raise the weight: five fields give 5.5 with 4 rows and 5.02 with
    // 100.
    item->Weight = (rows ? rows->FieldCount() : 0) + (count > 0 ? 2.0 / count : 0);
  }
  std::stable_sort(plan.Items.begin(), plan.Items.end(),
                   [](const auto& a, const auto& b) { return a->Weight > b->Weight; });
  TMDProcessor& query = *target.MDQuery();
  std::vector<std::string> covered;
  std::vector<std::unique_ptr<TkuvRecordset>> grouped;
  for (auto& item : plan.Items) {
    if (std::all_of(item->Names.begin(), item->Names.end(), [&](const auto& n) { return Covers(covered, n); }))
      continue;
    TMDPageSubDataSet& source = *item->Source;
    if (!source.Active()) {
      // With its plan cleared, the source is not derived over these rows when the finisher's loop
      // over OpenList reaches it.
      source.DerivePlan.Clear();
      CopyParams(source);
      OpenSubDataSet(source);
    }
    TGroupOptions options;
    for (TMDQueryMember* member : DerivedMembers(query)) {
      TMDQueryMember* found = source.MDQuery()->FindMember(member->ColumnName);
      if (!found && !member->IsFact()) throw Exception("Logical error. Can not find derived query member.");
      if (!found) continue;
      // Dimensions go in by plain name, measures under the source's aggregate: SP/Ana 15 and
      // SP/Bia 7, grouped by state alone, become SP 22.
      const std::string aggregate = AggregateName(found->SummaryKind);
      options.Columns.push_back(aggregate.empty() ? found->ColumnName : aggregate + "(" + found->ColumnName + ")");
    }
    grouped.push_back(Group(*source.GetResultRecordset(), options));
    for (const std::string& name : item->Names) InsertSorted(covered, name);
  }
  if (grouped.empty()) throw Exception("Logical error. Can not derive dataset.");
  std::vector<std::string> keys;
  for (TMDQueryMember* member : DerivedMembers(query))
    if (!member->IsFact()) keys.push_back(member->ColumnName);
  std::unique_ptr<TkuvRecordset> joined = std::move(grouped[0]);
  for (size_t i = 1; i < grouped.size(); ++i) {
    std::vector<std::string> columns;
    for (const std::string& name : plan.CoveredNames)
      if (!Covers(keys, name) && (joined->FieldIndex(name) >= 0 || grouped[i]->FieldIndex(name) >= 0))
        columns.push_back(name);
    auto next = std::make_unique<TkuvClientRecordset>();
    MergeJoin(*next, *joined, *grouped[i], columns, keys, true);
    joined = std::move(next);
  }
  target.GetResultRecordset()->Get(*joined);
  target.Reopen();
}

}  // namespace kuv::Reports
