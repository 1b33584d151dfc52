/*
 * Keeps a page registered with the pager it sits on; when the parent changes, it leaves the old
 * pager before joining the new.
 */
#include "client/ui/pager_page.h"

#include "client/ui/pager.h"

namespace kuv {

TPagerPage::~TPagerPage() {
  if (pager_) pager_->PageRemoved(this);
}

void TPagerPage::ParentChanged() {
  TdmPanel::ParentChanged();
  if (pager_) pager_->PageRemoved(this);
  pager_ = dynamic_cast<TPager*>(Parent());
  if (pager_) pager_->PageInserted(this);
}

void TPagerPage::CaptionChanged() {
  if (pager_) pager_->PageCaptionChanged(this);
}

}  // namespace kuv
