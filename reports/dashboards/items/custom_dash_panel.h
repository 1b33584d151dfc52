#pragma once
// TMDOCustomDashPanel: the base of every dashboard item. It makes a panel a
// page item and a data area of the report page model, so that a dashboard's
// body table can hold, place and store it; it reads and writes what all item
// elements share; it keeps the item's own conditions and its links to other
// items; and it builds the conditions that restrict the item's query from
// what surrounds it: linked items, enclosing items and dashboards, and the
// drill-down that opened it.
//
// The control tree owns the item: references do not count.
//
// Shared XML, in this order (descendants add their children after it):
//   caption, name      attributes; an empty caption changes nothing on reading
//   information        child; its text is the hint (written also when empty)
//   bounds, margins    children with left, top, right, bottom; bounds that
//                      add up to 0 or less leave the item where it is
//   contextlinks       child, always; one "contextlink" (source) per link,
//                      each with "fieldslink" holding "fieldlink" (expression)
#include <memory>
#include <string>
#include <vector>

#include "client/ui/dm_panel.h"
#include "dimmod/md_condition.h"
#include "reports/dashboards/items/dash_interfaces.h"
#include "reports/model/md_data_item.h"
#include "reports/model/md_data_item_list.h"
#include "reports/model/md_rect.h"

namespace kuv::MDModel {
class TMDUniverse;
}

namespace kuv::Reports {

class TMDContextFilterList;

// One context link: the linked item's name and the member expressions
// wanted from it (none: every pair).
struct TMDOContextLink {
  std::string Source;
  std::vector<std::string> Fields;
};
using TMDOContextLinks = std::vector<TMDOContextLink>;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TMDOCustomDashPanel : public TdmPanel,
                            public IMDSerializable,
                            public IMDDataAreaList,
                            public IMDDataArea {
 public:
  // Named "DASH_" and the creation time; a name the owner already holds
  // gets "_2", "_3" and so on.
  explicit TMDOCustomDashPanel(TComponent* owner);
  ~TMDOCustomDashPanel() override;

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const TGUID& iid, void** obj) override;

  // The item's own virtual operations.
  virtual bool AcceptsContextFrom(TControl* control);
  virtual std::string GetTypeCaption() override { return ClassName(); }
  virtual std::string GetTypeName() override { return ClassName(); }
  // Adds the conditions of the context, then the item's own; false, leaving
  // what was added, when the context is not ready.
  virtual bool BuildContextConditions(MDModel::TMDConditionList& list);
  // The context handed to a drill-down opened from control.
  virtual IntfPtr<IMDContextFilter> CollectContextFilters(TControl* control);
  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;
  virtual bool HasOwnData() { return true; }

  TMDOContextLinks& ContextLinks() { return contextLinks_; }
  MDModel::TMDConditionList& Conditions() { return conditions_; }
  TMDRect& Margins() { return *margins_; }
  // The universe of the nearest enclosing dashboard that has one.
  MDModel::TMDUniverse* GetUniverse();

  // IMDPageItem
  IntfPtr<IMDRect> GetMargins() override { return IntfPtr<IMDRect>(margins_.get()); }
  IntfPtr<IMDRect> GetBoundsRect() override;
  void SetBoundsRect(IMDRect* rect) override;
  IntfPtr<IMDRect> GetScreenRect() override;
  IntfPtr<IMDPageItem> GetParentItem() override;
  uint8_t GetItemKind() override { return 4; }
  void Invalidate() override { TdmPanel::Invalidate(); }
  void Show() override { SetVisible(true); }
  void Hide() override { SetVisible(false); }
  void Deselect() override {}
  std::string GetName() override { return Name(); }
  void SetName(const std::string& name) override { TComponent::SetName(name); }
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override {
    TControl::SetBounds(left, top, width, height);
  }
  TComponent* GetObject() override { return this; }
  void Delete() override {}
  IntfPtr<IMDPageItem> GetContainerItem() override { return ownerItem_; }
  void SetContainerItem(IMDPageItem* item) override { ownerItem_ = item; }

  // IMDDataArea: dashboard items run their own queries, so the page's
  // datasets build none for them.
  bool IsDataArea() override { return HasOwnData(); }
  IntfPtr<IMDDataArea> GetParentDataArea() override;
  TPersistent* GetRenderContext() override { return renderContext_.get(); }
  void SetRenderContext(std::unique_ptr<TPersistent> context) override { renderContext_ = std::move(context); }
  bool IsEmpty() override { return true; }
  bool HasOwnQuery() override { return true; }
  std::string GetDescription() override { return Caption(); }
  MDModel::TMDConditionList* GetConditions() override { return &conditions_; }
  IntfPtr<IMDDataItemList> GetDataContext() override { return {}; }
  std::string GetDataSetPath() override { return dataSetPath_; }
  void SetDataSetPath(const std::string& path) override { dataSetPath_ = path; }
  bool GetDistinctValues() override { return distinctValues_; }
  void SetDistinctValues(bool value) override { distinctValues_ = value; }
  int32_t GetDataItemListCount() override { return 0; }
  IntfPtr<IMDDataItemList> GetDataItemList(int32_t) override { return {}; }
  IntfPtr<IMDDataItem> GetSelectedDataItem() override { return {}; }
  void DeleteSelected() override {}

  // IMDDataAreaList: the child controls that are data areas.
  IntfPtr<IMDDataArea> GetArea(int32_t index) override;
  int32_t GetAreaCount() override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDOCustomDashPanel");
    TdmPanel::AddClassNames(names);
  }

 private:
  std::vector<IntfPtr<IMDDataArea>> ChildDataAreas();
  // Fills filters from the context links; false when a source is missing,
  // offers no context or is not ready.
  bool BuildLinkedFilters(TMDContextFilterList& filters);

  std::unique_ptr<TMDRect> margins_ = std::make_unique<TMDRect>();
  std::unique_ptr<TMDRect> boundsRect_ = std::make_unique<TMDRect>();
  IntfPtr<IMDPageItem> ownerItem_;
  MDModel::TMDConditionList conditions_;
  std::unique_ptr<TPersistent> renderContext_;
  std::string dataSetPath_;
  bool distinctValues_ = true;
  TMDOContextLinks contextLinks_;
};
#pragma GCC diagnostic pop

}  // namespace kuv::Reports
