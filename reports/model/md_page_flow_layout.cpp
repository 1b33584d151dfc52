/*
 * Keeps a flow joined to the page that is its direct parent: a parent change hands the new page to
 * page_, a page change adds the flow to that page, and destruction leaves it.
 */
#include "reports/model/md_page_flow_layout.h"

#include "reports/model/md_body_interfaces.h"
#include "reports/model/md_page_layout.h"

namespace kuv::Reports {

TMDPageFlowLayout::~TMDPageFlowLayout() {
  Destroying();
  page_.Leave(*this);
}

void TMDPageFlowLayout::ParentChanged() {
  page_.Follow(*this, GetPage());
  TMDCustomFlowLayout::ParentChanged();
}

void TMDPageFlowLayout::Notification(TComponent* component, TOperation operation) {
  TMDCustomFlowLayout::Notification(component, operation);
  page_.Notified(component, operation);
}

void TMDPageFlowLayout::PageChanged(TMDPageLayout* page) {
  TMDCustomFlowLayout::PageChanged(page);
  if (page) page->AddItem(this);
}

TMDPageLayout* TMDPageFlowLayout::GetPage() { return dynamic_cast<TMDPageLayout*>(Parent()); }

void TMDPageFlowLayout::Delete() {
  // Clearing the cell may drop the last reference to the flow, so the guard keeps it alive until
  // the base class's Delete has run.
  const IntfPtr<IMDDataArea> guard = Guard();
  if (const IntfPtr<IMDBodyCol> cell = Supports<IMDBodyCol>(GetContainerItem().get())) cell->Clear();
  TMDCustomFlowLayout::Delete();
}

void TMDPageFlowLayout::SelectInPage() {
  if (TMDPageLayout* page = GetPage()) page->SelectPageItemChain(*page, static_cast<IMDDataArea*>(this), 0);
}

}  // namespace kuv::Reports
