/*
 * Tells whether a point lies on an item's side border and forwards mouse messages to the page,
 * going through screen coordinates to get from the item's client area to the page's.
 */
#include "reports/model/md_item_border.h"

#include "platform/controls/messages.h"
#include "reports/model/md_page_layout.h"

namespace kuv::Reports {

// For a width of 100 the border is x 0 to 3 and 96 to 99. Points outside the item, such as -1 or
// 100, count too.
bool OnItemBorder(const TControl& item, int32_t x) { return x < 4 || x >= item.Width() - 4; }

void PassMouseToPage(TControl& item, TMDPageLayout* page, uint32_t msg, uintptr_t keys, int32_t x, int32_t y) {
  if (!page) return;
  const TPoint at = page->ScreenToClient(item.ClientToScreen({x, y}));
  page->Perform(msg, keys, MakeLParam(at.X, at.Y));
}

}  // namespace kuv::Reports
