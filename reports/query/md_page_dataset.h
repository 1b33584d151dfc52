#pragma once
// TMDPageDataSet: the data of one report page. Planning turns the page
// (its headers and items) into a tree of sub-datasets, one query each:
// the root serves the page headers, and each flow, table, graph, nested
// page and sparkline list gets its own, named "ROOT", "ROOTXSUBRS_0",
// "ROOTXSUBRS_1", ... (a nested page's root takes the nested dataset's
// Name). Every item and data item learns the sub-dataset that serves it
// (DataSetPath) and its column there (ResultFieldName).
//
// Opening runs the queries that must run, computes the others from rows
// already fetched (same query, or a finer one regrouped), then runs the
// post-open actions: cross-table grouping, merging the items' rows into
// their parent's rows by the header keys, sorting, totals per break level
// and minimum and maximum values. The page dataset's own rows are the root
// sub-dataset's.
//
// In asynchronous mode 1 the queries run in the background and the
// finishing step runs from the message loop of the thread that opened the
// dataset: "CM_InternalDataRefreshFinish" is posted to a hidden window of
// that thread. Any failure ends in ErrorText and nothing is left
// half-merged.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reports/query/md_page_sub_dataset.h"


namespace kuv::MDModel {
class TMDUniverse;
}

namespace kuv::Reports {

class TMDPageLayout;
class TPageMessageWindow;

// Kinds of post-open actions.
enum TPostOpenKind : uint8_t { pkCrossGroup, pkMerge, pkSort, pkTotals, pkMinMax };

struct TPostOpenAction {
  TMDPageSubDataSet* DataSet = nullptr;
  TPostOpenKind Kind = pkSort;
  std::vector<std::vector<std::string>> Lists;
  std::vector<TMDPageSubDataSet*> SubDataSets;
};

class TMDPageDataSet : public TMDPageSubDataSet {
 public:
  // Runs a sub-dataset's query into its result recordset in place of the
  // server call (tests, in-process hosts); empty for the server.
  using TQueryRunner = std::function<void(TMDPageSubDataSet& dataSet)>;

  TMDPageDataSet();
  ~TMDPageDataSet() override;

  TMDPageLayout* Page() const { return page_; }
  void SetPage(TMDPageLayout* page) { page_ = page; }
  // Without a page the universe comes from the page's document.
  MDModel::TMDUniverse* Universe() const;

  // Plans the page (once): sub-datasets, actions, parameter definitions.
  void Prepare() override;
  // Drops sub-datasets, actions and parameter values.
  void Unprepare() override;
  void Execute() override;
  TkuvRecordset* GetResultRecordset() override;
  bool GetHasError() override { return !ErrorText.empty(); }
  std::string GetErrorText() override { return ErrorText; }
  bool IsExecuting();
  std::unique_ptr<TkuvCustomMethodView> CreateLookupView(const std::string& transaction, std::string& keyField,
                                                         std::string& displayCode, std::string& displayField,
                                                         std::string& dataField) override;
  int32_t GetTotalCount() override;
  TMDPageTotalDataSet* GetTotal(int32_t index) override;
  void GetUsedObjects(MDModel::TStringSet& list) override;
  void ApplyFilters(const MDModel::TMDSimpleFilterList& filters) override;
  void CollectFilterObjects(MDModel::TMDSimpleFilterList& filters) override;

  // The sub-dataset a DataSetPath names (this dataset's own name included); nullptr when none.
  TMDPageSubDataSet* FindSubDataSet(const std::string& name);

  // The planning steps, in the order opening runs them.
  void Plan(TMergeKeysArray& keys);
  void PlanDerivations();
  bool TryDerive(TMDPageSubDataSet& target, TMDPageSubDataSet& source);
  void Derive(TMDPageSubDataSet& target);
  void OpenAll();
  void FinishOpen();
  // Sets the sub-dataset's parameters from the page's Params.
  void CopyParams(TMDPageSubDataSet& dataSet);

  TQueryRunner Runner;
  // The active sub-datasets in the order in which they are opened.
  std::vector<TMDPageSubDataSet*> OpenList;
  // Element 0 is the root; then the item sub-datasets in creation order.
  std::vector<TMDPageSubDataSet*> SubDataSets;
  int32_t NameCounter = 0;
  bool Planning = false;
  std::vector<std::unique_ptr<TPostOpenAction>> Actions;
  bool Planned = false;
  std::string ErrorText;

 protected:
  // Closing drops the plan unless the dataset only reopens over its rows.
  void InternalClose() override;

 private:
  class TPlanner;
  friend class TPlanner;
  class TFinisher;
  friend class TFinisher;
  friend class TPageMessageWindow;

  void ResetParams();
  void FreeSubDataSets();
  void OpenSubDataSet(TMDPageSubDataSet& dataSet);
  void AsyncDone(TkuvCustomMethodView& view);
  // The sub-dataset's query (or a nested page's queries) has not completed.
  static bool Running(TMDPageSubDataSet& dataSet);
  // FinishOpen from the message loop; a failure goes to the framework log.
  void FinishFromQueue();
  // After a failure: the totals go and the plan is emptied.
  void DropResults();

  TMDPageLayout* page_ = nullptr;
  // Every sub-dataset planning made (nested page datasets among them).
  std::vector<std::unique_ptr<TMDPageSubDataSet>> owned_;
  // Mode 1 finishes from this window's thread; made when a run opens in mode 1.
  std::unique_ptr<TPageMessageWindow> MessageWindow;
  // The finishing step of this run has started or is posted.
  bool finish_pending_ = false;
};

}  // namespace kuv::Reports
