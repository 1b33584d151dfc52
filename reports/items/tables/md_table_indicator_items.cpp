/*
 * Gives the KPI table item a KPI data item of its own, created and freed with it, and keeps that
 * item's name on the same XML element the base item writes and reads first.
 */
#include "reports/items/tables/md_table_indicator_items.h"

namespace kuv::Reports {

TMDTableLayoutKPITable::TMDTableLayoutKPITable(TMDDataItemList& owner)
    : TMDTableLayoutItem(owner), kpiItem_(std::make_unique<TMDKPIDataItem>(&owner)) {}

TMDTableLayoutKPITable::~TMDTableLayoutKPITable() = default;

void TMDTableLayoutKPITable::SaveToXML(TXmlElement element) {
  TMDTableLayoutItem::SaveToXML(element);
  element.SetAttribute("kpiname", kpiItem_->KPIName());
}

void TMDTableLayoutKPITable::LoadFromXML(TXmlElement element) {
  TMDTableLayoutItem::LoadFromXML(element);
  kpiItem_->SetKPIName(element.Attribute("kpiname"));
}

}  // namespace kuv::Reports
