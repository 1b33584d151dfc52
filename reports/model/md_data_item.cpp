/*
 * Implements a report's data item: its stored settings, the values that fall back to the checked
 * expression info, its group membership and its XML form. An own caption, display format or
 * expression type wins, and while it is empty or automatic the answer comes from exprInfo_.
 * Loading passes most values through the setters, which store and call Changed, whereas copying
 * writes the fields directly. The owner and the group are plain pointers, so the owning list has
 * to call OwnerGone before it disappears.
 */
#include "reports/model/md_data_item.h"

#include "platform/values/value_errors.h"
#include "reports/model/md_data_item_list.h"
#include "reports/model/md_kpi_data_item.h"

namespace kuv::Reports {

namespace {

// An enumeration's number from an attribute: missing 0; text that is no
// integer, or a number outside the enumeration, raises the conversion error.
template <class E>
E EnumAttribute(TXmlElement element, std::string_view name, int count) {
  const int32_t value = element.StrictIntAttribute(name);
  // The range is checked before the cast because the enumerations are one byte wide: with a count
  // of 3, the text "256" would otherwise wrap to 0 and pass as a valid value.
  if (value < 0 || value >= count) throw EConvertError("'" + element.Attribute(name) + "' is not a valid integer value");
  return static_cast<E>(value);
}

bool FlagAttribute(TXmlElement element, std::string_view name, bool absent) {
  return element.HasAttribute(name) ? element.StrictIntAttribute(name) != 0 : absent;
}

// Missing or empty: automatic; text that is no type number reads as 0.
TMDOType ExprTypeAttribute(TXmlElement element) {
  if (element.Attribute("exprtype").empty()) return mtUnknown;
  const int32_t value = element.IntAttribute("exprtype");
  // Unlike EnumAttribute, a number outside the range does not raise but falls back to mtDim.
  return value >= mtDim && value <= mtUnknown ? static_cast<TMDOType>(value) : mtDim;
}

}  // namespace

TMDCustomDataItem::TMDCustomDataItem(TMDDataItemList& owner)
    : owner_(&owner), kpi_(std::make_unique<TMDKPIDataItem>(&owner)) {
  owner.EnsureGroups();
}

// An item in a group is held by the group's member list, so it cannot reach
// its end while it still has a group.
TMDCustomDataItem::~TMDCustomDataItem() = default;

std::string TMDCustomDataItem::GetCaption() { return caption_.empty() ? exprInfo_.Caption : caption_; }

TMDOType TMDCustomDataItem::GetExprType() {
  if (exprType_ != mtUnknown) return exprType_;
  return exprInfo_.Kind == 1 ? mtDim : mtFact;
}

void TMDCustomDataItem::SetExprType(TMDOType value) { Store(exprType_, value); }

void TMDCustomDataItem::SetExprInfo(const TExprInfo& info) {
  // An own caption that matches the new checked one is redundant. Once cleared, the item follows
  // later checks: own "Sales" checked as "Sales" becomes empty, and a later check giving "Revenue"
  // then shows "Revenue".
  if (caption_ == info.Caption) caption_.clear();
  exprInfo_ = info;
  Changed();
}

void TMDCustomDataItem::SetExpression(const std::string& value) { Store(expression_, value); }
void TMDCustomDataItem::SetOrder(TMDOrderType value) { Store(order_, value); }
void TMDCustomDataItem::SetShowTotals(TMDShowTotalType value) { Store(showTotals_, value); }
void TMDCustomDataItem::SetTotalType(TMDTotalType value) { Store(totalType_, value); }

void TMDCustomDataItem::SetCaption(const std::string& value) {
  Store(caption_, value == exprInfo_.Caption ? std::string() : value);
}

void TMDCustomDataItem::SetNotes(const std::string& value) { Store(notes_, value); }
void TMDCustomDataItem::SetDisplayFormat(const std::string& value) { Store(displayFormat_, value); }

std::string TMDCustomDataItem::GetEffectiveDisplayFormat() const {
  return displayFormat_.empty() ? exprInfo_.DisplayFormat : displayFormat_;
}

void TMDCustomDataItem::SetGroup(TMDGroupDataItem* group) {
  // Setting the same group again must not leave and rejoin it, as that would take the item out of
  // the member list and add it anew.
  if (group == group_) return;
  // Leaving a group may drop the last reference but the caller's.
  const IntfPtr<IMDDataItem> self(this);
  if (group_) group_->DataItems().Remove(this);
  group_ = group;
  if (group_) group_->DataItems().Add(this);
}

// Reads through the interface, so the source can be another implementation. Changed is not called,
// and the own caption, notes, display format, expression type, group and KPI stay as they were.
void TMDCustomDataItem::CopyFrom(IMDDataItem& source) {
  ResultFieldName = source.GetResultFieldName();
  exprInfo_ = source.GetExprInfo();
  expression_ = source.GetExpression();
  showTotals_ = source.GetShowTotals();
  totalType_ = source.GetTotalType();
  order_ = source.GetOrder();
}

void TMDCustomDataItem::OwnerGone() {
  owner_ = nullptr;
  // The KPI item was given the same owner pointer in the constructor, so it has to let go as well.
  kpi_->OwnerGone();
}

int TMDCustomDataItem::IndexInList() const { return owner_ ? owner_->IndexOf(this) : -1; }

void TMDCustomDataItem::AssignTo(TPersistent& destination) {
  auto* item = dynamic_cast<TMDCustomDataItem*>(&destination);
  // A destination that is no data item is left to the base class.
  if (!item) return TPersistent::AssignTo(destination);
  item->ResultFieldName = ResultFieldName;
  item->DataSetPath = DataSetPath;
  item->exprInfo_ = exprInfo_;
  item->expression_ = expression_;
  item->showTotals_ = showTotals_;
  item->totalType_ = totalType_;
  item->order_ = order_;
}

void TMDCustomDataItem::SaveToXML(TXmlElement element) {
  element.SetAttribute("expression", expression_);
  element.SetAttribute("showtotals", std::to_string(showTotals_));
  element.SetAttribute("totaltype", std::to_string(totalType_));
  element.SetAttribute("order", std::to_string(order_));
  element.SetAttribute("notes", notes_);
  // Writes the resolved caption, so a checked one comes back as an own caption if the reading item
  // has no matching info yet; SetExprInfo clears it again once the check yields the same text.
  element.SetAttribute("caption", GetCaption());
  element.SetAttribute("exprtype", std::to_string(GetExprType()));
  element.SetAttribute("displayformat", displayFormat_);
  element.SetAttribute("classname", ItemClassName());
  element.SetAttribute("group", group_ ? group_->Name : std::string());
  if (!Visible) element.SetAttribute("visible", "0");
  if (!AutoQuery) element.SetAttribute("autoquery", "0");
  element.SetAttribute("kpiname", kpi_->KPIName());
  if (kpi_->KPIName().empty()) {
    element.SetAttribute("expressiontarget", kpi_->TargetExpression);
    element.SetAttribute("expressionsource", kpi_->ValueExpression);
  }
}

void TMDCustomDataItem::LoadFromXML(TXmlElement element) {
  SetExpression(element.Attribute("expression"));
  SetShowTotals(EnumAttribute<TMDShowTotalType>(element, "showtotals", 3));
  SetTotalType(EnumAttribute<TMDTotalType>(element, "totaltype", 4));
  SetOrder(EnumAttribute<TMDOrderType>(element, "order", 3));
  SetNotes(element.Attribute("notes"));
  SetCaption(element.Attribute("caption"));
  SetExprType(ExprTypeAttribute(element));
  SetDisplayFormat(element.Attribute("displayformat"));
  // Groups belong to the owner's list, so an item whose owner is gone keeps its present group.
  if (owner_ && owner_->GetGroups()) SetGroup(owner_->GetGroups()->GetOrCreateGroup(element.Attribute("group")));
  Visible = FlagAttribute(element, "visible", true);
  AutoQuery = FlagAttribute(element, "autoquery", true);
  Editable = FlagAttribute(element, "editable", false);
  kpi_->SetKPIName(element.Attribute("kpiname"));
  // Tests the name the KPI item holds after SetKPIName, so the two expressions are read under the
  // same condition that SaveToXML writes them.
  if (kpi_->KPIName().empty()) {
    kpi_->TargetExpression = element.Attribute("expressiontarget");
    kpi_->ValueExpression = element.Attribute("expressionsource");
  }
}

}  // namespace kuv::Reports
