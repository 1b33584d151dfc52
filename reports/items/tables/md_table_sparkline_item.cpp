/*
 * Gives a table item three child lists that can also be read as one: GetCount adds them up and
 * GetItem walks them in the same order. Changes in the lists are passed on to the item's own
 * Changed. Saving and loading run the base item first, then the two type numbers and the lists.
 */
#include "reports/items/tables/md_table_sparkline_item.h"

#include "reports/model/interfaced_object_list.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {

namespace {

constexpr const char* kSectionNames[3] = {"series", "categories", "values"};

}  // namespace

TMDTableLayoutSparklineItem::TMDTableLayoutSparklineItem(TMDDataItemList& owner) : TMDTableLayoutItem(owner) {
  for (auto& section : sections_) {
    section = std::make_unique<TMDTableLayoutSparklineSectionItemList>();
    section->OnChange = [this](TMDDataItemList&) { Changed(); };
  }
}

TMDTableLayoutSparklineItem::~TMDTableLayoutSparklineItem() {
  // The lists are destroyed after this body, and their callbacks hold this.
  for (auto& section : sections_) section->OnChange = nullptr;
}

int32_t TMDTableLayoutSparklineItem::GetCount() {
  int32_t count = 0;
  for (const auto& section : sections_) count += section->Count();
  return count;
}

IntfPtr<IMDDataItem> TMDTableLayoutSparklineItem::GetItem(int32_t index) {
  // Drops by the count of each list passed. With counts 0, 1 and 2, index 2 ends as offset 1 in
  // values.
  int32_t offset = index;
  for (const auto& section : sections_) {
    if (offset >= 0 && offset < section->Count()) return section->GetItemIntf(offset);
    offset -= section->Count();
  }
  RaiseListIndexError(index);
}

void TMDTableLayoutSparklineItem::SaveToXML(TXmlElement element) {
  TMDTableLayoutItem::SaveToXML(element);
  element.SetAttribute("indicatortype", std::to_string(IndicatorType));
  element.SetAttribute("sparktype", std::to_string(SparkType));
  for (int i = 0; i < 3; ++i) sections_[i]->SaveToXML(element.AppendElement(kSectionNames[i]));
}

void TMDTableLayoutSparklineItem::LoadFromXML(TXmlElement element) {
  TMDTableLayoutItem::LoadFromXML(element);
  IndicatorType = element.IntAttribute("indicatortype");
  SparkType = element.IntAttribute("sparktype");
  for (int i = 0; i < 3; ++i) sections_[i]->LoadFromXML(FindChildElement(element, kSectionNames[i]));
}

}  // namespace kuv::Reports
