#include "reports/query/md_page_sub_dataset.h"

#include "dimmod/md_processor.h"
#include "dimmod/md_string_sets.h"

namespace kuv::Reports {

using MDModel::TMDSimpleFilterList;
using MDModel::TStringSet;

TMDPageSubDataSet::TMDPageSubDataSet() {
  // A page's rows are those of the members it shows: a month must not split
  // into its days, or a month's average becomes an average of daily ones.
  // Its merges go by the keys the planner adds, not by hidden level keys.
  OrdinaryAttributeKeys = false;
}

TMDPageSubDataSet::~TMDPageSubDataSet() {
  // The view lets go of the query before the query goes.
  SetMDQuery(nullptr);
}

void TMDPageSubDataSet::SetOwnedQuery(std::unique_ptr<MDModel::TMDProcessor> query) {
  SetMDQuery(query.get());
  owned_query_ = std::move(query);
}

void TMDPageSubDataSet::DropTotals() {
  Totals.clear();
  OwnedTotals.clear();
}

void TMDPageSubDataSet::GetUsedObjects(TStringSet& list) {
  if (MDQuery()) MDQuery()->AddUsedObjects(list);
}

namespace {
// The object a filter's variable names: the text before its first ".".
std::string FilterObject(const std::string& variable) { return variable.substr(0, variable.find('.')); }
}  // namespace

void TMDPageSubDataSet::ApplyFilters(const TMDSimpleFilterList& filters) {
  if (!MDQuery()) return;
  TStringSet used;
  GetUsedObjects(used);
  TMDSimpleFilterList& own = MDQuery()->SimpleFilters;
  own.Clear();
  for (int i = 0; i < filters.Count(); ++i) {
    const MDModel::TMDSimpleFilter& filter = filters.Item(i);
    if (!filter.Values.empty() && used.Exists(FilterObject(filter.Variable))) own.AddFilter().Assign(filter);
  }
}

void TMDPageSubDataSet::CollectFilterObjects(TMDSimpleFilterList& filters) {
  TStringSet used;
  GetUsedObjects(used);
  for (int i = 0; i < used.Count(); ++i)
    if (filters.IndexOfVariable(used.Strings(i)) < 0) filters.AddFilter().Variable = used.Strings(i);
}

}  // namespace kuv::Reports
