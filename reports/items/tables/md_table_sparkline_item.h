#pragma once
// TMDTableLayoutSparklineItem: a table item drawn as a small chart per row.
// Its points come from three item lists (series, categories, values) that
// it also shows as one list, in that order, named by its DataSetPath: the
// page dataset names the sub dataset of the points so, and the renderer
// finds them through it.
//
// Written after the table item's content:
//   indicatortype, sparktype   decimal; absent or not a number reads 0
//   series, categories, values   the three lists, "item" children
// Reading empties each list and fills it from its child, when present.
#include <cstdint>
#include <memory>
#include <string>

#include "reports/items/tables/md_table_layout_item.h"
#include "reports/model/md_data_item_list.h"

namespace kuv::Reports {

class TMDTableLayoutSparklineSectionItem : public TMDDataItem {
 public:
  using TMDDataItem::TMDDataItem;
  std::string ClassName() const override { return "TMDTableLayoutSparklineSectionItem"; }
};

// One of the sparkline's lists: a section item for every class name.
class TMDTableLayoutSparklineSectionItemList : public TMDDataItemList {
 public:
  std::string ClassName() const override { return "TMDTableLayoutSparklineSectionItemList"; }

 protected:
  TMDCustomDataItem* CreateItem(const std::string&) override { return new TMDTableLayoutSparklineSectionItem(*this); }
};

enum TMDSparklineSection : uint8_t { ssSeries, ssCategories, ssValues };

class TMDTableLayoutSparklineItem final : public TMDTableLayoutItem, public IMDDataItemList {
 public:
  explicit TMDTableLayoutSparklineItem(TMDDataItemList& owner);
  ~TMDTableLayoutSparklineItem() override;
  KUV_MD_QUERY(TMDTableLayoutSparklineItem, IMDDataItem, IMDSerializable, IMDTextFormat, IMDDataItemList)
  std::string ClassName() const override { return "TMDTableLayoutSparklineItem"; }
  std::string ItemClassName() const override { return "sparkline"; }

  // IMDDataItemList: series, then categories, then values.
  IntfPtr<IMDDataItem> GetItem(int32_t index) override;
  int32_t GetCount() override;
  std::string GetName() override { return DataSetPath; }
  void SetName(const std::string& name) override { DataSetPath = name; }

  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;

  TMDDataItemList& Section(TMDSparklineSection section) const { return *sections_[section]; }
  int32_t SparkType = 0;
  int32_t IndicatorType = 0;

 private:
  std::unique_ptr<TMDTableLayoutSparklineSectionItemList> sections_[3];
};

}  // namespace kuv::Reports
