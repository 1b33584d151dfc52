#pragma once
// How a page dataset plans a page: one sub-dataset per query (the headers'
// and each item's), each data item bound to its sub-dataset and column,
// and the post-open actions that shape the results. Used by the page
// dataset alone.
#include <string>
#include <vector>

#include "reports/query/md_page_dataset.h"

namespace kuv::MDModel {
class TMDConditionList;
class TMDProcessor;
}  // namespace kuv::MDModel

namespace kuv::Reports {

struct IMDDataArea;
struct IMDDataItemList;
class TMDCustomDataItem;
class TMDDataItemList;
class TMDCustomFlowLayout;
class TMDGraphLayout;
class TMDTableLayout;
class TMDTableLayoutSparklineItem;

using TNameList = std::vector<std::string>;

// Roles of a page's query members: a list column or cross-table row
// header, a value across a cross table's columns, a key shared with the
// parent, anything else.
inline constexpr uint8_t kColumnRole = 0;
inline constexpr uint8_t kAcrossRole = 1;
inline constexpr uint8_t kKeyRole = 2;
inline constexpr uint8_t kOtherRole = 3;

class TMDPageDataSet::TPlanner {
 public:
  explicit TPlanner(TMDPageDataSet& owner) : ds_(owner) {}

  void Plan(TMergeKeysArray& keys);

 private:
  std::string NextName(TMDPageSubDataSet* parent);
  // A new sub-dataset owned by the page dataset, with its own query (in
  // the parent query's session); the root is named after the page dataset.
  TMDPageSubDataSet& NewSubDataSet(TMDPageSubDataSet* parent, bool root = false);
  void Adopt(std::unique_ptr<TMDPageSubDataSet> dataSet, TMDPageSubDataSet* parent, bool root);
  void SetConditions(TMDPageSubDataSet& dataSet, MDModel::TMDConditionList* area, bool inherit);
  void Register(TMDPageSubDataSet& dataSet, TPostOpenKind kind, std::vector<TNameList> lists,
                std::vector<TMDPageSubDataSet*> subDataSets = {});
  // Registers a sort action when the list is not empty.
  void RegisterSort(TMDPageSubDataSet& dataSet, const TNameList& list);

  TMDPageSubDataSet* BuildHeaderDataSet(TMDPageSubDataSet* parent, TMDPageSubDataSet* existing, TMergeKeysArray& keys);
  void AddHeaderLevelKeys(TMDPageSubDataSet& dataSet, TMDCustomFlowLayout& header, TMergeKeysArray& keys,
                          TNameList& known);
  TMDPageSubDataSet* BuildItemDataSet(TMDPageSubDataSet* parent, TMDPageSubDataSet* existing, IMDDataArea& item,
                                      TMergeKeysArray& keys);
  TMDPageSubDataSet& Existing(TMDPageSubDataSet* parent, TMDPageSubDataSet* existing, IMDDataArea& area,
                              bool distinct);
  TMDPageSubDataSet* BuildFlowDataSet(TMDPageSubDataSet* parent, TMDPageSubDataSet* existing, IMDDataArea& area,
                                      TMergeKeysArray& keys);
  TMDPageSubDataSet* BuildGraphDataSet(TMDPageSubDataSet* parent, TMDPageSubDataSet* existing,
                                       TMDGraphLayout& graph, TMergeKeysArray& keys);
  TMDPageSubDataSet* BuildPageDataSet(TMDPageSubDataSet* parent, TMDPageSubDataSet* existing, IMDDataArea& area,
                                      TMergeKeysArray& keys);
  TMDPageSubDataSet* BuildTableDataSet(TMDPageSubDataSet* parent, TMDPageSubDataSet* existing,
                                       TMDTableLayout& table, TMergeKeysArray& keys);
  TMDPageSubDataSet& BuildListItemDataSet(TMDPageSubDataSet& parent, IMDDataItemList& list, TMergeKeysArray& keys);
  void GroupSparklinePoints(TMDPageSubDataSet& points, TMDTableLayoutSparklineItem& item, const TMergeKeysArray& keys);
  // The cross table's grouping lists: G (completed here) and the pivots P.
  void CrossTableLists(TMDPageSubDataSet& dataSet, TMDTableLayout& table, TNameList& group, TNameList& pivots);
  void BuildParamDefs();

  TMDPageDataSet& ds_;
};

// The members a page adds for its items, and the sort lists of items.
std::string AddItemMember(MDModel::TMDProcessor& query, TMDCustomDataItem& item, uint8_t role);
void AddKeyMember(MDModel::TMDProcessor& query, TMergeKeys& key, uint8_t role);
// The keys' FieldNames, in order.
TNameList KeyFieldNames(const TMergeKeysArray& keys);
void AddItemMembers(const std::string& path, MDModel::TMDProcessor& query, uint8_t role, TNameList* out,
                    TMDDataItemList& items);
void AppendSortList(TMDDataItemList& items, TNameList& list);
// Appends the name when the list does not hold it (ASCII case).
void AddOnce(TNameList& list, const std::string& name);
bool HasName(const TNameList& list, const std::string& name);

}  // namespace kuv::Reports

namespace kuv::Reports {
// The name of an aggregate code in grouping expressions ("sum", "max",
// ...); empty for 0 and unknown codes.
std::string AggregateName(uint8_t code);
}  // namespace kuv::Reports
