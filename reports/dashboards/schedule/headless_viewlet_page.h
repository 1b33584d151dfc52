#pragma once
// A stored portal page loaded without a window for the viewlet refresh: in
// live mode, over the call's universe, its items' queries run synchronously
// within the call, references read with the loader given. Its items query
// with cache type 1, which runs the query and replaces the request cache's
// entry: a refresh that answered from the entry it is meant to renew would
// never renew it. Users who open the page with cache type 2 then get the
// refreshed answer and its date.
#include <memory>
#include <string>

#include "dimmod/kuv_xml_dom.h"
#include "reports/dashboards/items/dashboard.h"
#include "reports/dashboards/schedule/viewlet_schedule.h"

namespace kuv::Reports {

class TMDODashPage;

class THeadlessViewletPage final : public TScheduledPage {
 public:
  // Raises the parser's error for a text that is no XML, and the factory
  // registry's for an item kind it does not know.
  THeadlessViewletPage(MDModel::TMDUniverse& universe, const std::string& stored,
                       TMDODashboard::TReferenceEvent loadReference);
  ~THeadlessViewletPage() override;

  int32_t ViewletCount() override;
  std::string ViewletName(int32_t index) override;
  void Refresh(int32_t index) override;

 private:
  IntfPtr<IMDDashViewlet> Viewlet(int32_t index);

  std::unique_ptr<TMDODashPage> page_;
  MDModel::TxpObjModelEx xml_;
};

}  // namespace kuv::Reports
