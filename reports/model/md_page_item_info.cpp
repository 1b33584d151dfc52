/*
 * Asks a control for its page-item information through GetInterface, clearing info before the
 * first test and optionally requiring a first item.
 */
#include "reports/model/md_page_item_info.h"

namespace kuv::Reports {

bool GetPageItemInfoIntf(TComponent* control, IntfPtr<IMDPageItemInfo>& info, bool checkFirst) {
  info = {};
  if (!control) return false;
  IMDPageItemInfo* found = nullptr;
  if (!control->GetInterface(IMDPageItemInfo::IID, reinterpret_cast<void**>(&found))) return false;
  info = IntfPtr<IMDPageItemInfo>::Attach(found);
  return !checkFirst || info->GetDragInfo(0);
}

}  // namespace kuv::Reports
