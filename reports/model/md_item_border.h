#pragma once
// The left and right borders of a page item in the designer belong to its
// page: presses within 4 pixels of them go to the page (which resizes the
// item), and the pointer there shows the column-resize cursor.
#include <cstdint>

#include "platform/controls/control.h"

namespace kuv::Reports {

class TMDPageLayout;

// Whether a client x of the item lies on its left or right border.
bool OnItemBorder(const TControl& item, int32_t x);
// Sends the mouse message of the item's client point to the page, in the
// page's coordinates (nothing without a page).
void PassMouseToPage(TControl& item, TMDPageLayout* page, uint32_t msg, uintptr_t keys, int32_t x, int32_t y);

}  // namespace kuv::Reports
