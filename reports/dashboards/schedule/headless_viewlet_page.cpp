/*
 * Wraps a dashboard page so that its items can be counted, named and refreshed by index. The
 * constructor does the whole set-up and loading. ViewletName accepts an item that is no viewlet
 * and answers an empty name, while Refresh throws for one, so a caller can walk the indexes by
 * name and refresh just the matches.
 */
#include "reports/dashboards/schedule/headless_viewlet_page.h"

#include "platform/core/exception.h"
#include "reports/dashboards/items/dash_page.h"

namespace kuv::Reports {

THeadlessViewletPage::THeadlessViewletPage(MDModel::TMDUniverse& universe, const std::string& stored,
                                           TMDODashboard::TReferenceEvent loadReference)
    : page_(std::make_unique<TMDODashPage>(nullptr)) {
  // The settings come before LoadFromXML, so whatever loading reads or calls finds them in place.
  page_->SetLiveMode(true);
  page_->SetUniverse(&universe);
  page_->AsyncQueries = false;
  page_->CacheType = TCacheType::ctInvalidade;
  page_->OnLoadReference = std::move(loadReference);
  xml_.LoadMemory(stored);
  page_->LoadFromXML(xml_.DocumentElement());
}

THeadlessViewletPage::~THeadlessViewletPage() = default;

int32_t THeadlessViewletPage::ViewletCount() { return page_->ViewletCount(); }

IntfPtr<IMDDashViewlet> THeadlessViewletPage::Viewlet(int32_t index) {
  IntfPtr<IMDDashViewlet> viewlet = page_->GetViewlet(index);
  if (!viewlet) throw Exception("Item " + std::to_string(index) + " of the page is no viewlet");
  return viewlet;
}

// An item that is no viewlet has no name to be due under.
std::string THeadlessViewletPage::ViewletName(int32_t index) {
  const IntfPtr<IMDDashViewlet> viewlet = page_->GetViewlet(index);
  return viewlet ? viewlet->GetName() : std::string();
}

void THeadlessViewletPage::Refresh(int32_t index) {
  const IntfPtr<IMDDashViewlet> viewlet = Viewlet(index);
  viewlet->Prepare();
  viewlet->Open();
}

}  // namespace kuv::Reports
