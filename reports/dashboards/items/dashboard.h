#pragma once
// TMDODashboard: a dashboard document, a report page whose items are
// dashboard items. This holds what the items read of it: its universe, its
// mode and query settings, the tags it hands down, its drills and the events
// through which its owner opens links, supplies drills and learns of changes.
#include <functional>
#include <memory>
#include <string>

#include "client/methodviews/custom_method_view.h"
#include "reports/dashboards/items/dash_interfaces.h"
#include "reports/dashboards/items/item_settings.h"
#include "reports/model/md_page_layout.h"
#include "server/common/streams/variant_tag_bag.h"

namespace kuv::Reports {

class TMDODashActionList;
class TMDODashPopupItems;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TMDODashboard : public TMDPageLayout {
 public:
  using TLinkEvent = std::function<void(TMDODashboard& dashboard, const std::string& text)>;
  using TCreateDrillEvent = std::function<IntfPtr<IMDDrillContext>(TMDODashboard& dashboard, const std::string& name)>;
  using TIntervalChangedEvent = std::function<void(const std::string& itemName, const std::string& value)>;
  using TItemEnterEvent = std::function<void(TControl& item, TMDODashActionList& actions)>;
  using TMouseMoveEvent = std::function<void(TControl& item, int32_t x, int32_t y)>;

  TMDODashboard();
  ~TMDODashboard() override;

  MDModel::TMDUniverse* GetUniverse() override;
  // Not owned.
  void SetUniverse(MDModel::TMDUniverse* universe) { universe_ = universe; }
  MDModel::TMDUniverse* Universe() const { return universe_; }
  TkuvVariantTagBag& Tags() { return tags_; }
  TMDODashPopupItems& Drills() { return *drills_; }

  // Tells the owner an item got the focus, in live mode only.
  void DoItemEnter(TControl& item, TMDODashActionList& actions);
  void ForwardMouseMove(TControl& item, int32_t x, int32_t y);

  bool LiveMode = true;
  bool AsyncQueries = true;
  TCacheType CacheType = TCacheType::ctNone;
  bool AutoRefresh = true;
  bool LightMatrix = false;
  TLinkEvent OnLink;
  TCreateDrillEvent OnCreateDrill;
  TIntervalChangedEvent OnIntervalChanged;
  TItemEnterEvent OnItemEnter;
  TMouseMoveEvent OnMouseMoveItem;
  // The settings editor the owner shows for an item.
  TItemSettingsEditor OnEditSettings;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDODashboard");
    TMDPageLayout::AddClassNames(names);
  }

 private:
  MDModel::TMDUniverse* universe_ = nullptr;
  TkuvVariantTagBag tags_;
  std::unique_ptr<TMDODashPopupItems> drills_;
};
#pragma GCC diagnostic pop

}  // namespace kuv::Reports
