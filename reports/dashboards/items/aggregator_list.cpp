/*
 * Fills comparison groups from XML or from a pair of items, resetting Primary to the group's first
 * item each time.
 */
#include "reports/dashboards/items/aggregator_list.h"

namespace kuv::Reports {

void TMDOAggregator::LoadFromXML(MDModel::TXmlElement element) {
  Items->LoadFromXML(element);
  Primary = Items->Count() > 0 ? Items->Item(0) : nullptr;
}

void TMDOAggregator::SetItems(TMDCustomDataItem& primary, TMDCustomDataItem& comparison) {
  Items->Clear();
  Items->Add(&primary);
  Items->Add(&comparison);
  Primary = &primary;
}

// Groups sit behind unique_ptr, so this reference stays valid when the vector grows.
TMDOAggregator& TMDOAggregatorList::Add() { return *items_.emplace_back(std::make_unique<TMDOAggregator>()); }

void TMDOAggregatorList::LoadFromXML(MDModel::TXmlElement element) {
  if (!element) return;
  for (MDModel::TXmlElement child = element.FirstChildElement(); child; child = child.NextSiblingElement())
    Add().LoadFromXML(child);
}

void TMDOAggregatorList::SetUniverse(MDModel::TMDUniverse* universe) {
  // Groups added later do not get the universe from this call.
  for (const auto& aggregator : items_) aggregator->Items->Universe = universe;
}

}  // namespace kuv::Reports
