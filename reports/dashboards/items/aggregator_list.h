#pragma once
// Comparison groups of a matrix axis: data items shown together in one
// measure column (a measure and its comparisons over earlier periods).
//
//   aggregators      one child per group, whatever its tag
//     aggregator     "item" children: the group's items; the first is its primary
#include <memory>
#include <vector>

#include "dimmod/kuv_xml_dom.h"
#include "reports/items/tables/md_table_layout_list.h"

namespace kuv::Reports {

class TMDOAggregator {
 public:
  TMDOAggregator() : Items(std::make_unique<TMDTableLayoutList>(true, false)) {}
  // The items of the element; the first becomes the primary.
  void LoadFromXML(MDModel::TXmlElement element);
  // Items and primary.
  void SetItems(TMDCustomDataItem& primary, TMDCustomDataItem& comparison);

  std::unique_ptr<TMDTableLayoutList> Items;
  TMDCustomDataItem* Primary = nullptr;
};

class TMDOAggregatorList {
 public:
  // A new empty group at the end.
  TMDOAggregator& Add();
  TMDOAggregator& Get(int index) const { return *items_.at(static_cast<size_t>(index)); }
  int Count() const { return static_cast<int>(items_.size()); }
  void Clear() { items_.clear(); }
  // One group per child element; nothing for a nil element.
  void LoadFromXML(MDModel::TXmlElement element);
  void SetUniverse(MDModel::TMDUniverse* universe);

 private:
  std::vector<std::unique_ptr<TMDOAggregator>> items_;
};

}  // namespace kuv::Reports
