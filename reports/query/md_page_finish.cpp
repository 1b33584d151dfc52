/*
 * Turns the raw results of a page's queries into the rows its items show. FinishOpen hands the
 * work to a TFinisher, which derives the sub-datasets that ran no query, adds missing
 * combinations, runs the planned actions in list order, computes rankings and reopens the views.
 * The steps pass work on through each sub-dataset's recordset and Totals, and through ranked_, the
 * list of recordsets whose rankings are still to be computed. An Exception on the way leaves its
 * message in ErrorText and the page without rows.
 */
#include <algorithm>

#include "dimmod/md_processor.h"
#include "dimmod/md_query_member.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "reports/query/md_page_dataset.h"
#include "reports/query/md_page_planner.h"
#include "server/common/recordops/merge_join.h"
#include "server/common/recordops/missing_combinations.h"
#include "server/common/recordops/olap_fields.h"
#include "server/common/recordops/recordset_group.h"
#include "server/common/recordops/recordset_merge.h"
#include "server/common/recordops/recordset_sort.h"
#include "server/common/remote/client_recordset.h"

namespace kuv::Reports {

using MDModel::TMDProcessor;
using MDModel::TMDQueryMember;

namespace {

// The field a list entry reads: "f(x)" reads x; " desc" and " as name" are ignored.
std::string EntryField(const std::string& entry) {
  // "sum(VALOR) desc" is first cut at the blank to "sum(VALOR)", then to the text between the
  // parentheses, "VALOR".
  std::string field = entry.substr(0, entry.find(' '));
  const size_t open = field.find('(');
  if (open != std::string::npos) field = field.substr(open + 1, field.find(')') - open - 1);
  return field;
}

// Entries are kept whole and in order, with aggregate and direction. This lets CrossGroup use the
// same lists for the rows and for totals that have fewer columns.
TNameList FieldsPresent(TkuvRecordset& rows, const TNameList& list) {
  TNameList kept;
  for (const std::string& entry : list)
    if (rows.FieldIndex(EntryField(entry)) >= 0) kept.push_back(entry);
  return kept;
}

bool IsNumeric(const TKUVSymbolDef& def) { return def.DataType() == 'N' || def.DataType() == 'M'; }

}  // namespace

// Runs the post-open actions of one run, collecting the recordsets whose
// ranking columns must be computed again.
class TMDPageDataSet::TFinisher {
 public:
  explicit TFinisher(TMDPageDataSet& owner) : ds_(owner) {}

  void Run() {
    // Derived rows come from their source's rows as the query answered
    // them: the zero records a source gains for missing combinations hold
    // only their keys and would become records of their own.
    for (TMDPageSubDataSet* sub : ds_.OpenList)
      if (!sub->DerivePlan.Items.empty()) ds_.Derive(*sub);
    for (TMDPageSubDataSet* sub : ds_.OpenList) AddMissingCombinationsOf(*sub);
    // The order of the actions matters: Merge picks up only the totals that earlier actions have
    // kept, and CrossGroup regroups only those already there.
    for (const auto& action : ds_.Actions) RunAction(*action);
    ComputeRankings();
    // Grouping and merging replace results under open views too: every
    // view is reopened over its present rows.
    for (TMDPageSubDataSet* sub : ds_.SubDataSets) {
      if (!sub) continue;
      sub->Reopen();
      for (TMDPageTotalDataSet* total : sub->Totals) total->Reopen();
    }
  }

 private:
  // Holds plain pointers, so a recordset listed here must live until ComputeRankings, or be
  // swapped for its successor as Replace does.
  void Rank(TkuvRecordset& rows) {
    if (std::find(ranked_.begin(), ranked_.end(), &rows) == ranked_.end()) ranked_.push_back(&rows);
  }
  void ComputeRankings() {
    for (TkuvRecordset* rows : ranked_) CalcOlapFields(*rows);
    ranked_.clear();
  }
  static TkuvRecordset& Rows(TMDPageSubDataSet& dataSet) { return *dataSet.GetResultRecordset(); }

  void AddMissingCombinationsOf(TMDPageSubDataSet& dataSet) {
    TMDProcessor* query = dataSet.MDQuery();
    if (!query) return;
    TkuvRecordset& rows = Rows(dataSet);
    TNameList byRole[3];
    // The test on Role also keeps the index inside byRole. Fields missing from the rows are passed
    // over, and combinations are added only if both the across and the column role have a field.
    for (TMDQueryMember* member : query->Members)
      if (!member->IsFact() && member->Role <= kKeyRole && rows.FieldIndex(member->ColumnName) >= 0)
        byRole[member->Role].push_back(member->ColumnName);
    if (!byRole[kAcrossRole].empty() && !byRole[kColumnRole].empty())
      AddMissingCombinations(rows, byRole[kAcrossRole], byRole[kColumnRole], byRole[kKeyRole]);
  }

  void RunAction(TPostOpenAction& action) {
    switch (action.Kind) {
      case pkCrossGroup:
        CrossGroup(action);
        break;
      case pkMerge:
        Merge(action);
        break;
      case pkSort:
        Sort(action);
        break;
      case pkTotals:
        Totals(action);
        break;
      case pkMinMax:
        MinMax(action);
        break;
    }
  }

  // The result grouped by the lists (each reduced to the fields it has).
  std::unique_ptr<TkuvRecordset> Grouped(TkuvRecordset& rows, const TNameList& columns, const TNameList& keys = {},
                                         const TNameList& pivots = {}) {
    TGroupOptions options;
    options.Columns = FieldsPresent(rows, columns);
    options.RowFields = FieldsPresent(rows, keys);
    options.PivotFields = FieldsPresent(rows, pivots);
    std::unique_ptr<TkuvRecordset> grouped = Group(rows, options);
    Rank(*grouped);
    return grouped;
  }

  void Replace(TkuvRecordset& rows, std::unique_ptr<TkuvRecordset> by) {
    // Grouped has listed the temporary for ranking, but it is destroyed when this method returns;
    // the entry must point to the recordset that takes over its rows.
    std::replace(ranked_.begin(), ranked_.end(), by.get(), &rows);
    rows.Get(*by);
  }

  // The lists are, in order, the columns, the row keys and the pivot fields. Totals are pivoted
  // with the same lists, so that their columns follow those of the rows.
  void CrossGroup(TPostOpenAction& action) {
    const TNameList& group = action.Lists.at(0);
    const TNameList& keys = action.Lists.at(1);
    const TNameList& pivots = action.Lists.at(2);
    TkuvRecordset& rows = Rows(*action.DataSet);
    Replace(rows, Grouped(rows, group, keys, pivots));
    for (TMDPageTotalDataSet* total : action.DataSet->Totals) {
      TkuvRecordset& totalRows = *total->GetResultRecordset();
      Replace(totalRows, Grouped(totalRows, group, keys, pivots));
    }
  }

  void Merge(TPostOpenAction& action) {
    const TNameList& keys = action.Lists.at(0);
    std::vector<TkuvRecordset*> sources;
    TNameList names;
    for (TMDPageSubDataSet* sub : action.SubDataSets) {
      TkuvRecordset* rows = sub->GetResultRecordset();
      if (rows && rows->RecordCount() > 0) {
        sources.push_back(rows);
        names.push_back(sub->Name);
      }
      // Names stay parallel to sources. Without keys, an item with one break total and a grand
      // total gives ROOTXSUBRS_1, ROOTXSUBRS_1_TOT_1 and ROOTXSUBRS_1_TOT_0; with keys the grand
      // total, TOT_1, is left out. The number is the index in Totals, whatever is skipped.
      for (size_t i = sub->Totals.size(); i-- > 0;) {
        TMDPageTotalDataSet& total = *sub->Totals[i];
        TkuvRecordset* totalRows = total.GetResultRecordset();
        // With keys, a total without rows and the grand total have no key to join by.
        if (!keys.empty() && (total.GrandTotal || !totalRows || totalRows->RecordCount() == 0)) continue;
        sources.push_back(totalRows);
        names.push_back(sub->Name + "_TOT_" + std::to_string(i));
      }
    }
    if (sources.empty()) return;
    TMDPageSubDataSet& target = *action.DataSet;
    TkuvRecordset& rows = Rows(target);
    // A target that is not active has no rows of its own to keep, so the merge writes straight
    // into it. An active one, such as an aggregating header, must keep its columns and is joined
    // with the merged rows instead.
    if (!target.Active()) {
      kuv::Merge(rows, sources, keys, names);
      return;
    }
    // The join below reads and then replaces the target's rows, so rankings still pending are
    // computed first.
    ComputeRankings();
    // The temporaries take no definition: a method's definition would bring
    // its parameters in as (null) columns. The join writes the keys first,
    // so only the other fields are listed.
    auto merged = std::make_unique<TkuvClientRecordset>();
    kuv::Merge(*merged, sources, keys, names);
    // The prefix tells the join which side a field comes from. With key UF, a target of UF and
    // VALOR and a merge of UF and ROOTXSUBRS_0 give "0.VALOR" and "1.ROOTXSUBRS_0".
    TNameList columns;
    for (TkuvRecordset* side : {&rows, static_cast<TkuvRecordset*>(merged.get())})
      for (int32_t f = 0; f < side->FieldCount(); ++f)
        if (!HasName(keys, side->FieldDef(f).Name()))
          columns.push_back((side == &rows ? "0." : "1.") + side->FieldDef(f).Name());
    auto joined = std::make_unique<TkuvClientRecordset>();
    MergeJoin(*joined, rows, *merged, columns, keys, true);
    rows.Get(*joined);
    target.Reopen();
  }

  void Sort(TPostOpenAction& action) {
    const TNameList& keys = action.Lists.at(0);
    TkuvRecordset& rows = Rows(*action.DataSet);
    if (keys.empty() || rows.RecordCount() == 0) return;
    kuv::Sort(rows, keys);
    Rank(rows);
  }

  void Totals(TPostOpenAction& action) {
    const std::vector<TNameList>& levels = action.Lists;
    const TNameList& outer = levels.at(0);
    // Totals run from the finest level to the coarsest. With outer key A and levels B and C, the
    // rows are grouped by A, B, C, then by A, B, and the grand total below by A alone. KeyNames
    // leaves out the outer keys: B, C, then B. A single list gives just the grand total.
    for (size_t i = levels.size() - 1; i >= 1; --i) {
      TNameList keys = outer;
      TNameList keyNames;
      for (size_t level = 1; level <= i; ++level)
        for (const std::string& name : levels[level])
          if (!HasName(keys, name)) {
            keys.push_back(name);
            keyNames.push_back(name);
          }
      AddTotal(*action.DataSet, keys, keyNames, false);
    }
    AddTotal(*action.DataSet, outer, {}, true);
  }

  void AddTotal(TMDPageSubDataSet& dataSet, const TNameList& keys, const TNameList& keyNames, bool grandTotal) {
    TkuvRecordset& rows = Rows(dataSet);
    TNameList columns = keys;
    for (int32_t f = 0; f < rows.FieldCount(); ++f) {
      const TKUVSymbolDef& def = rows.FieldDef(f);
      if (!IsNumeric(def) || HasName(keys, def.Name())) continue;
      const std::string column = TotalColumn(dataSet, def.Name());
      if (!column.empty()) columns.push_back(column);
    }
    Keep(dataSet, Grouped(rows, columns), keyNames, grandTotal);
  }

  // How a total aggregates a numeric field; empty for a field it leaves out.
  static std::string TotalColumn(TMDPageSubDataSet& dataSet, const std::string& field) {
    // A measure summed by the query gives "sum(VALOR)", and "_aux_VALOR" follows the aggregate of
    // VALOR. A running member takes its first value, since adding up running values would count
    // amounts repeatedly. Numeric dimensions, and fields the query does not know, give an empty
    // text and stay out of the total.
    TMDProcessor* query = dataSet.MDQuery();
    TMDQueryMember* member = query ? query->FindMember(field) : nullptr;
    static const std::string kAux = "_aux_";
    if (!member && query && field.compare(0, kAux.size(), kAux) == 0) {
      TMDQueryMember* of = query->FindMember(field.substr(kAux.size()));
      const std::string aggregate = of ? AggregateName(of->SummaryKind) : std::string();
      return (aggregate.empty() ? "nulldup" : aggregate) + "(" + field + ")";
    }
    if (!member) return {};
    if (member->RunningKind != 0) return "first(" + field + ")";
    if (member->SummaryKind != 0) return AggregateName(member->SummaryKind) + "(" + field + ")";
    return member->IsFact() ? "nulldup(" + field + ")" : std::string();
  }

  void Keep(TMDPageSubDataSet& dataSet, std::unique_ptr<TkuvRecordset> rows, const TNameList& keyNames,
            bool grandTotal, bool minMax = false) {
    // OwnedTotals holds the object and Totals a plain pointer to it, so the two lists must be
    // emptied together. The recordset itself is handed over, so its entry in ranked_ needs no
    // swap.
    auto total = std::make_unique<TMDPageTotalDataSet>();
    total->AssignRecordset(rows.release());
    total->KeyNames = keyNames;
    total->GrandTotal = grandTotal;
    total->MinMax = minMax;
    dataSet.Totals.push_back(total.get());
    dataSet.OwnedTotals.push_back(std::move(total));
  }

  void MinMax(TPostOpenAction& action) {
    // Each list becomes a total of its own, with the list's entries, such as "max(...)", as its
    // KeyNames. It sits in Totals, so later cross groups and merges treat it like the others.
    for (const TNameList& list : action.Lists)
      Keep(*action.DataSet, Grouped(Rows(*action.DataSet), list), list, false, true);
  }

  TMDPageDataSet& ds_;
  std::vector<TkuvRecordset*> ranked_;
};

void TMDPageDataSet::FinishOpen() {
  try {
    TFinisher(*this).Run();
  } catch (const Exception& e) {
    ErrorText = e.Message();
    DropResults();
    // Nothing is left half-merged: the page shows no rows rather than some.
    for (TMDPageSubDataSet* sub : SubDataSets)
      if (TkuvRecordset* rows = sub ? sub->GetResultRecordset() : nullptr) rows->Clear();
  }
  // Reached after success and after a caught failure alike, so the next run does not meet this
  // run's sub-datasets in OpenList.
  OpenList.clear();
  TkuvCustomMDQueryView::ExecuteDone();
}

}  // namespace kuv::Reports
