/*
 * Keeps named groups of data items, stores them as XML and finds the group under a point. A list
 * makes its groups through the virtual CreateItem, so AddNew and LoadFromXML give layout groups in
 * a layout list without knowing it. Each group points back to its list by a bare pointer, which
 * Notify clears when the group leaves. Members point to their group, so the destructor has to
 * detach them first.
 */
#include "reports/model/md_group_data_item.h"

#include "platform/text/ansi_case.h"
#include "reports/model/md_data_item_list.h"

namespace kuv::Reports {

TMDGroupDataItem::TMDGroupDataItem(TMDGroupDataItemList* owner)
    : owner_(owner), dataItems_(std::make_unique<TMDDataItemList>()) {}

TMDGroupDataItem::~TMDGroupDataItem() {
  // SetGroup(nullptr) takes a member out of the list; an entry that names
  // another group is only dropped.
  while (dataItems_->Count() > 0) {
    // Every pass must shorten the list, or the loop would not end. The count is read afresh each
    // time because SetGroup changes the list from inside.
    const int last = dataItems_->Count() - 1;
    if (dataItems_->Item(last)->Group() == this)
      dataItems_->Item(last)->SetGroup(nullptr);
    else
      dataItems_->Delete(last);
  }
}

void TMDGroupDataItem::SaveToXML(TXmlElement element) {
  element.SetAttribute("name", Name);
  element.SetAttribute("caption", Caption);
}

void TMDGroupDataItem::LoadFromXML(TXmlElement element) {
  Name = element.Attribute("name");
  Caption = element.Attribute("caption");
}

TMDGroupDataItem* TMDGroupDataItemList::AddNew() {
  TMDGroupDataItem* group = CreateItem();
  Add(group);
  return group;
}

int TMDGroupDataItemList::IndexOfName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameTextAscii(Group(i)->Name, name)) return i;
  return -1;
}

// With groups "A" and "" in the list, "a" gives the first, "" the second and "B" gives nullptr. An
// empty name therefore adds a group only while no unnamed one exists.
TMDGroupDataItem* TMDGroupDataItemList::GetOrCreateGroup(const std::string& name) {
  if (const int index = IndexOfName(name); index >= 0) return Group(index);
  return name.empty() ? AddNew() : nullptr;
}

void TMDGroupDataItemList::SaveToXML(TXmlElement element) {
  for (int i = 0; i < Count(); ++i) Group(i)->SaveToXML(element.AppendElement("group"));
}

// Clearing comes before the test, so a missing element leaves an empty list, not the old groups.
// The child's tag is not checked: any child element becomes a group.
void TMDGroupDataItemList::LoadFromXML(TXmlElement element) {
  Clear();
  if (!element) return;
  for (TXmlElement child = element.FirstChildElement(); child; child = child.NextSiblingElement())
    AddNew()->LoadFromXML(child);
}

// A group may outlive its place in the list through other references, so its owner pointer must
// not stay behind. The comparison spares a group whose owner has already been set to another list.
void TMDGroupDataItemList::Notify(TPersistent* item, TListNotification action) {
  auto* group = static_cast<TMDGroupDataItem*>(item);
  if (action != TListNotification::lnAdded && group->Owner() == this) group->SetOwner(nullptr);
  TInterfacedObjectList::Notify(item, action);
}

// Right and bottom edges are outside: Left 10 and Width 20 hold x from 10 to 29, so boxes that
// touch never share a point. Where boxes overlap, the lower index wins.
TMDLayoutGroupItem* TMDGroupLayoutList::GroupAt(int32_t x, int32_t y) const {
  for (int i = 0; i < Count(); ++i) {
    auto* group = dynamic_cast<TMDLayoutGroupItem*>(Group(i));
    if (!group) continue;
    const TRect box = group->GetBounds();
    if (x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom) return group;
  }
  return nullptr;
}

}  // namespace kuv::Reports
