/*
 * Copies, saves and loads the box options of column flow items, each time after the layout item's
 * own data.
 */
#include "reports/model/md_column_flow_item.h"

namespace kuv::Reports {

void TMDColumnFlowLayoutItem::Assign(TPersistent& source) {
  TMDLayoutItem::Assign(source);
  // A source of another layout item type leaves the box options as they are.
  if (auto* other = dynamic_cast<TMDColumnFlowLayoutItem*>(&source)) {
    showCaption_ = other->showCaption_;
    widthPercent_ = other->widthPercent_;
    heightItem_ = other->heightItem_;
    lineBreakAfter_ = other->lineBreakAfter_;
  }
}

void TMDColumnFlowLayoutItem::SaveToXML(TXmlElement element) {
  TMDLayoutItem::SaveToXML(element);
  element.SetAttribute("linebreakafter", lineBreakAfter_ ? "1" : "0");
  element.SetAttribute("showcaption", showCaption_ ? "1" : "0");
  element.SetAttribute("widthpercent", std::to_string(widthPercent_));
  element.SetAttribute("height", std::to_string(heightItem_));
}

void TMDColumnFlowLayoutItem::LoadFromXML(TXmlElement element) {
  TMDLayoutItem::LoadFromXML(element);
  lineBreakAfter_ = element.IntAttribute("linebreakafter") != 0;
  // The default of 1 keeps captions visible when the attribute is missing; the other options fall
  // back to 0.
  showCaption_ = element.IntAttribute("showcaption", 1) != 0;
  widthPercent_ = element.IntAttribute("widthpercent");
  heightItem_ = element.IntAttribute("height");
}

// The class name is ignored: FlowItem casts without a check and relies on this type.
TMDCustomDataItem* TMDColumnFlowLayoutList::CreateItem(const std::string&) { return new TMDColumnFlowLayoutItem(*this); }

}  // namespace kuv::Reports
