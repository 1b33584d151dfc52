/*
 * Reads, finds and writes a dashboard's drills, and ends a drill's life by its reference count.
 * Loading the list makes one drill per new name, and each drill at first only keeps a copy of its
 * element; the body is read when the drill is prepared or saved. Both calls go through
 * LoadStoredElement, which reads nothing when no copy is left.
 */
#include "reports/dashboards/items/drill_items.h"

namespace kuv::Reports {

IntfPtr<IMDDrillContext> TMDODashDrillItemList::Find(const std::string& name) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (const IntfPtr<IMDDrillContext> drill = Get(i); drill && drill->GetName() == name) return drill;
  return {};
}

void TMDODashPopupItems::LoadFromXML(TXmlElement element) {
  if (!element) return;
  for (TXmlElement child = element.FirstChildElement(); child; child = child.NextSiblingElement()) {
    const std::string name = child.Attribute("name");
    if (Find(name)) continue;
    // The list's references keep the drill alive, not an owner.
    auto* drill = new TMDODashDrillItem();
    // With this reference the drill is freed if loading raises, and it survives references taken
    // and dropped meanwhile. Add then takes the list's own.
    const IntfPtr<IMDDrillContext> held(static_cast<IMDDrillContext*>(drill));
    drill->SetAlign(TAlign::alClient);
    drill->TComponent::SetName(name);
    drill->SetCaption(child.Attribute("caption"));
    drill->SetUniverse(universe_);
    drill->LoadFromXML(child);
    Add(held.get());
  }
}

void TMDODashPopupItems::SaveToXML(TXmlElement element) {
  for (int32_t i = 0; i < Count(); ++i) Get(i)->SaveToXML(element);
}

TMDODashDrillItem::TMDODashDrillItem() {
  SetStyle(TdmPanelStyle::psContent);
  DeferredLoad = true;
}

TMDODashDrillItem::~TMDODashDrillItem() { Destroying(); }

int32_t TMDODashDrillItem::QueryInterface(const TGUID& iid, void** obj) {
  return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
}

bool TMDODashDrillItem::GetInterface(const TGUID& iid, void** obj) {
  if (QueryFor<TMDODashDrillItem, IMDDrillContext, IMDLogicalParent>(this, iid, obj) == S_OK) return true;
  return TMDODashboard::GetInterface(iid, obj);
}

int32_t TMDODashDrillItem::Release() {
  const int32_t count = --refCount_;
  // References dropped while the destructor runs can bring the count to zero again; the state test
  // prevents a second delete. The result comes from a local because the member is gone after the
  // delete.
  if (count == 0 && !(ComponentState() & csDestroying)) delete this;
  return count;
}

void TMDODashDrillItem::Prepare() {
  LoadStoredElement();
  TMDODashboard::Prepare();
}

void TMDODashDrillItem::SaveToXML(TXmlElement element) {
  LoadStoredElement();
  const TXmlElement drill = element.AppendElement("drill");
  drill.SetAttribute("name", Name());
  drill.SetAttribute("caption", Caption());
  BodyTable().SaveToXML(drill.AppendElement("bodytable"));
}

}  // namespace kuv::Reports
