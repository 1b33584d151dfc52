#pragma once
// TMDPageSubDataSet: one query of a report page (the page headers' query or
// an item's), a query view with its place in the page's tree of results:
// the sub-dataset its rows are merged into (ParentDataSet), the total
// datasets grouped from its rows (Totals), and how it may be computed from
// another sub-dataset's rows instead of running its own query (DerivePlan).
// TMDPageTotalDataSet is a dataset over a grouped copy of a sub-dataset's
// rows: a break level's totals, the grand total, or minimum and maximum.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reports/query/md_query_view.h"

namespace kuv::MDModel {
class TMDProcessor;
class TMDSimpleFilterList;
class TStringSet;
}  // namespace kuv::MDModel

namespace kuv::Reports {

// A key by which a sub-dataset's rows attach to its parent's rows.
struct TMergeKeys {
  std::string Expression;
  // The name of the key's member in the query; filled when it is added.
  std::string FieldName;
  std::string Caption;
};
using TMergeKeysArray = std::vector<TMergeKeys>;

class TMDPageTotalDataSet : public TkuvMethodView {
 public:
  bool GrandTotal = false;
  // The minimum and maximum values of progress items, not a total level.
  bool MinMax = false;
  // The field names of its grouping level.
  std::vector<std::string> KeyNames;
};

class TMDPageSubDataSet;

struct TDerivePlanItem {
  double Weight = 0;
  TMDPageSubDataSet* Source = nullptr;
  // The source's members this item provides: sorted, each once.
  std::vector<std::string> Names;
  int32_t MatchedFacts = 0;
  // Every fact member of the target was found in the source.
  bool Complete = false;
};

struct TDerivePlan {
  std::vector<std::unique_ptr<TDerivePlanItem>> Items;
  // Sorted, each once.
  std::vector<std::string> CoveredNames;
  void Clear() {
    Items.clear();
    CoveredNames.clear();
  }
};

class TMDPageSubDataSet : public TkuvCustomMDQueryView {
 public:
  TMDPageSubDataSet();
  ~TMDPageSubDataSet() override;

  virtual std::string GetName() { return Name; }
  virtual int32_t GetTotalCount() { return static_cast<int32_t>(OwnedTotals.size()); }
  virtual TMDPageTotalDataSet* GetTotal(int32_t index) { return OwnedTotals.at(index).get(); }
  // The multidimensional objects the query uses.
  virtual void GetUsedObjects(MDModel::TStringSet& list);
  // The query's simple filters become the filters (with values) on objects it uses.
  virtual void ApplyFilters(const MDModel::TMDSimpleFilterList& filters);
  // An empty filter for every used object that has none yet.
  virtual void CollectFilterObjects(MDModel::TMDSimpleFilterList& filters);
  // The query's processor, owned by the sub-dataset.
  void SetOwnedQuery(std::unique_ptr<MDModel::TMDProcessor> query);
  // Frees the totals.
  void DropTotals();

  std::string Name;
  double OpenOrder = 0;
  TMDPageSubDataSet* ParentDataSet = nullptr;
  // In creation order; the same datasets OwnedTotals holds.
  std::vector<TMDPageTotalDataSet*> Totals;
  TDerivePlan DerivePlan;
  // The sub-dataset has a query to run or derive (named apart from the
  // dataset's Active state).
  bool ActiveQuery = false;
  std::vector<std::unique_ptr<TMDPageTotalDataSet>> OwnedTotals;
  // Its data area has conditions of its own: never derived nor used to derive.
  bool HasOwnConditions = false;

 private:
  std::unique_ptr<MDModel::TMDProcessor> owned_query_;
};

}  // namespace kuv::Reports
