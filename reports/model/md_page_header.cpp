/*
 * Makes a column flow serve as a page header: it answers the marker interface, hands its deletion
 * to the page and offers copies of its items as data context.
 */
#include "reports/model/md_page_header.h"

#include "reports/model/md_page_layout.h"

namespace kuv::Reports {

int32_t TMDPageHeader::QueryInterface(const TGUID& iid, void** obj) {
  if (iid == IMDPageHeaderMarker::IID) {
    *obj = static_cast<IMDPageHeaderMarker*>(this);
    AddRef();
    return S_OK;
  }
  return TMDColumnFlowLayout::QueryInterface(iid, obj);
}

void TMDPageHeader::Delete() {
  if (TMDPageLayout* page = GetPage()) page->ReleaseHeader(*this);
}

IntfPtr<IMDDataItemList> TMDPageHeader::GetDataContext() {
  auto* context = new TMDDataItemList(false, true);
  // Takes hold of the list before the loop, so it is released if a copy throws.
  const IntfPtr<IMDDataItemList> result(context);
  for (int i = 0; i < Items().Count(); ++i) context->AddNew()->CopyFrom(*Items().GetItem(i));
  return result;
}

}  // namespace kuv::Reports
