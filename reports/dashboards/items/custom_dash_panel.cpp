/*
 * Answers what the page model asks about the place of a dashboard item: its name, interfaces,
 * rectangles, parents and child areas. Parents, child areas and the universe are looked up in the
 * control tree at each call, so the answers follow an item that is moved to another parent. Walks
 * upwards go through GetLogicalParent, but GetParentItem looks one step up only and prefers the
 * container item.
 */
#include "reports/dashboards/items/custom_dash_panel.h"

#include "platform/values/date_time.h"
#include "reports/dashboards/items/dash_walks.h"
#include "reports/dashboards/items/dashboard.h"
#include "reports/model/md_page_layout.h"

namespace kuv::Reports {

namespace {

// "DASH_" and the time, made unique among the owner's components.
std::string NewItemName(TComponent* owner) {
  const std::string base = "DASH_" + FormatDateTime("ddmmyyyyhhnnsszzz", Now());
  std::string name = base;
  // The plain base counts as the first name, so suffixes start at 2. Without an owner there is
  // nothing to search and the base is taken unchecked.
  for (int n = 2; owner && owner->FindComponent(name); ++n) name = base + "_" + std::to_string(n);
  return name;
}

}  // namespace

// The owner is only searched for names here; it is not passed on to the base, so whoever creates
// the item must also have it owned.
TMDOCustomDashPanel::TMDOCustomDashPanel(TComponent* owner) {
  SetStyle(TdmPanelStyle::psTransparent);
  TComponent::SetName(NewItemName(owner));
}

// Called in the body, while the members still exist; they and the bases are destroyed only
// afterwards.
TMDOCustomDashPanel::~TMDOCustomDashPanel() { Destroying(); }

// Goes through the virtual GetInterface, so a descendant that overrides it extends both ways of
// asking.
int32_t TMDOCustomDashPanel::QueryInterface(const TGUID& iid, void** obj) {
  return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
}

bool TMDOCustomDashPanel::GetInterface(const TGUID& iid, void** obj) {
  if (QueryFor<TMDOCustomDashPanel, IMDDataArea, IMDPageItem, IMDDataAreaList, IMDSerializable>(this, iid, obj) ==
      S_OK)
    return true;
  return TdmPanel::GetInterface(iid, obj);
}

bool TMDOCustomDashPanel::AcceptsContextFrom(TControl*) { return true; }

MDModel::TMDUniverse* TMDOCustomDashPanel::GetUniverse() {
  // The walk starts at the item itself, and a dashboard without a universe does not end it.
  for (TControl* control = this; control; control = GetLogicalParent(control))
    if (auto* dashboard = dynamic_cast<TMDODashboard*>(control))
      if (MDModel::TMDUniverse* universe = dashboard->GetUniverse()) return universe;
  return nullptr;
}

// Refills and hands out the same boundsRect_ each time: a result kept from an earlier call changes
// with the next one, and must not be used after the item is gone.
IntfPtr<IMDRect> TMDOCustomDashPanel::GetBoundsRect() {
  boundsRect_->AssignRect(BoundsRect());
  return IntfPtr<IMDRect>(boundsRect_.get());
}

void TMDOCustomDashPanel::SetBoundsRect(IMDRect* rect) {
  if (rect) SetBounds(rect->GetLeft(), rect->GetTop(), rect->GetRight() - rect->GetLeft(),
                      rect->GetBottom() - rect->GetTop());
}

IntfPtr<IMDRect> TMDOCustomDashPanel::GetScreenRect() {
  if (Parent()) return ControlScreenRect(*this);
  return GetBoundsRect();
}

IntfPtr<IMDPageItem> TMDOCustomDashPanel::GetParentItem() {
  if (ownerItem_) return ownerItem_;
  return ComponentAs<IMDPageItem>(Parent());
}

IntfPtr<IMDDataArea> TMDOCustomDashPanel::GetParentDataArea() {
  // Starts above the item, which is a data area itself and would otherwise be its own parent.
  for (TControl* control = GetLogicalParent(this); control; control = GetLogicalParent(control))
    if (IntfPtr<IMDDataArea> area = ComponentAs<IMDDataArea>(control)) return area;
  return {};
}

// Takes direct children only, in control order. The list is built anew at each call, so an index
// holds only until the children change.
std::vector<IntfPtr<IMDDataArea>> TMDOCustomDashPanel::ChildDataAreas() {
  std::vector<IntfPtr<IMDDataArea>> areas;
  for (int i = 0; i < ControlCount(); ++i)
    if (IntfPtr<IMDDataArea> area = ComponentAs<IMDDataArea>(Controls(i))) areas.push_back(area);
  return areas;
}

IntfPtr<IMDDataArea> TMDOCustomDashPanel::GetArea(int32_t index) {
  const auto areas = ChildDataAreas();
  if (index < 0 || index >= static_cast<int32_t>(areas.size())) return {};
  return areas[static_cast<size_t>(index)];
}

int32_t TMDOCustomDashPanel::GetAreaCount() { return static_cast<int32_t>(ChildDataAreas().size()); }

}  // namespace kuv::Reports
