#pragma once
// The drag-source test of the dashboard page and grid. The page-item
// information interface and the data-item drag source are one interface
// (one interface id): GetItemInfo is GetDragInfo, and DragDone(text) is
// EndDrag(text, ...), where the caller says whether the item was moved.
#include "platform/controls/component.h"
#include "reports/model/md_interfaces.h"

namespace kuv::Reports {

using IMDPageItemInfo = IMDDataItemDragSource;

// False for no control; otherwise whether the control offers
// IMDPageItemInfo (handed out in info) and, with checkFirst, whether its
// first item information is there.
bool GetPageItemInfoIntf(TComponent* control, IntfPtr<IMDPageItemInfo>& info, bool checkFirst);

}  // namespace kuv::Reports
