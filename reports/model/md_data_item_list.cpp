/*
 * Keeps a list's items in step with its groups, its listeners and its XML form. Items are made
 * through the virtual CreateItem and groups through NewGroupList, so a derived list changes both
 * classes without touching the add, insert or load code. Insertions and removals reach Notify and
 * item edits reach ItemChanged; both lead to Changed, which holds its event back while
 * updateCount_ is above zero. The expression check works on interfaces and recurses through nested
 * lists.
 */
#include "reports/model/md_data_item_list.h"

#include "dimmod/md_universe.h"
#include "platform/text/ansi_case.h"
#include "reports/model/md_layout_item.h"

namespace kuv::Reports {

TMDDataItemList::~TMDDataItemList() {
  FreeGroups();
  // An item shared from another list keeps its own owner, so the owner is compared before the item
  // is told.
  for (int i = 0; i < Count(); ++i)
    if (Item(i)->Owner() == this) Item(i)->OwnerGone();
}

void TMDDataItemList::FreeGroups() {
  // Groups count references: the list lets each go and forgets those that
  // a caller still holds.
  if (groups_) groups_->Clear();
  groups_.reset();
}

TMDCustomDataItem* TMDDataItemList::AddNewOfClass(const std::string& className) {
  TMDCustomDataItem* item = CreateItem(className);
  Add(item);
  return item;
}

TMDCustomDataItem* TMDDataItemList::InsertNewOfClass(int index, const std::string& className) {
  TMDCustomDataItem* item = CreateItem(className);
  const IntfPtr<IMDDataItem> hold(item);  // a failed insert frees it
  Insert(index, item);
  return item;
}

int TMDDataItemList::IndexOfExpression(const std::string& expression) const {
  for (int i = 0; i < Count(); ++i)
    if (SameTextAscii(Item(i)->GetExpression(), expression)) return i;
  return -1;
}

void TMDDataItemList::RemoveByExpression(const std::string& expression) {
  if (const int index = IndexOfExpression(expression); index >= 0) Delete(index);
}

void TMDDataItemList::EndUpdate() {
  if (--updateCount_ > 0 || !pending_) return;
  // Cleared before the call, so an update opened by a handler starts with nothing pending.
  pending_ = false;
  Changed();
}

void TMDDataItemList::ItemChanged(TMDCustomDataItem& item) {
  if (updateCount_ > 0) {
    // The item is not remembered: EndUpdate later fires OnChange once and does not replay
    // OnItemChanged.
    pending_ = true;
    return;
  }
  if (OnItemChanged) OnItemChanged(item);
  Changed();
}

void TMDDataItemList::Changed() {
  if (updateCount_ > 0) {
    pending_ = true;
    return;
  }
  if (OnChange) OnChange(*this);
}

void TMDDataItemList::SetGroups(std::unique_ptr<TMDGroupDataItemList> groups) {
  FreeGroups();
  groups_ = std::move(groups);
}

TMDGroupDataItemList& TMDDataItemList::EnsureGroups() {
  if (!groups_) groups_ = NewGroupList();
  return *groups_;
}

std::unique_ptr<TMDGroupDataItemList> TMDDataItemList::NewGroupList() const {
  return std::make_unique<TMDGroupDataItemList>();
}

TMDCustomDataItem* TMDDataItemList::CreateItem(const std::string&) { return new TMDDataItem(*this); }

void TMDDataItemList::Notify(TPersistent* item, TListNotification action) {
  TInterfacedObjectList::Notify(item, action);
  Changed();
}

void TMDDataItemList::SaveToXML(TXmlElement element) {
  for (int i = 0; i < Count(); ++i) Item(i)->SaveToXML(element.AppendElement("item"));
}

void TMDDataItemList::LoadFromXML(TXmlElement element) {
  // Cleared before the null test, so a missing element leaves an empty list, not the old items.
  Clear();
  if (!element) return;
  for (TXmlElement child = element.FirstChildElement(); child; child = child.NextSiblingElement())
    AddNewOfClass(child.Attribute("classname"))->LoadFromXML(child);
}

TMDLayoutItem* TMDLayoutList::LayoutItem(int index) const { return dynamic_cast<TMDLayoutItem*>(Item(index)); }

// The cast holds because CreateItem below makes layout items; an override must return a class
// derived from TMDLayoutItem.
TMDLayoutItem* TMDLayoutList::AddNewLayoutItem() { return static_cast<TMDLayoutItem*>(AddNew()); }

bool TMDLayoutList::IsFieldEditable(const std::string& fieldName) const {
  for (int i = 0; i < Count(); ++i)
    if (SameTextAscii(Item(i)->ResultFieldName, fieldName)) return Item(i)->Editable;
  return true;
}

TMDCustomDataItem* TMDLayoutList::CreateItem(const std::string&) { return new TMDLayoutItem(*this); }

std::unique_ptr<TMDGroupDataItemList> TMDLayoutList::NewGroupList() const {
  return std::make_unique<TMDGroupLayoutList>();
}

void CheckDataItemExpressions(IMDDataItemList* list, MDModel::TMDUniverse* universe) {
  if (!list || !universe) return;
  // The temporary reference lives until the call returns and keeps the item alive during its
  // check.
  for (int32_t i = 0; i < list->GetCount(); ++i) CheckDataItemExpression(list->GetItem(i).get(), universe);
}

namespace {

TExprInfo CheckedInfo(const std::string& expression, MDModel::TMDUniverse& universe) {
  TExprInfo info;
  const size_t first = expression.find_first_not_of(" \t\r\n");
  // This match is exact: "Measures" goes on to the universe.
  if (expression == "measures" || first == std::string::npos) {
    info.Kind = 2;
    return info;
  }
  try {
    universe.CheckExpression(expression, info);
  } catch (const std::exception& e) {
    // CheckExpression fills info in place, so a throw may leave it half set; the reset drops that
    // and leaves Kind at 0.
    info = TExprInfo();
    info.ErrorText = e.what();
  }
  return info;
}

}  // namespace

void CheckDataItemExpression(IInterface* object, MDModel::TMDUniverse* universe) {
  if (!object || !universe) return;
  // Asked first: an object that is both list and item is walked and gets no result itself.
  if (const IntfPtr<IMDDataItemList> list = Supports<IMDDataItemList>(object)) {
    CheckDataItemExpressions(list.get(), universe);
  } else if (const IntfPtr<IMDDataItem> item = Supports<IMDDataItem>(object)) {
    item->SetExprInfo(CheckedInfo(item->GetExpression(), *universe));
  }
}

}  // namespace kuv::Reports
