/*
 * Forwards each question about the page buttons to the header item and stores no answer, so
 * nothing here needs refreshing when the header changes.
 */
#include "reports/dashboards/items/header_painter_data.h"

#include "reports/dashboards/items/dash_header.h"

namespace kuv::Reports {

int32_t TDashHeaderPainterData::PriorButtonState() { return header_.PriorButtonState(); }
int32_t TDashHeaderPainterData::NextButtonState() { return header_.NextButtonState(); }
void TDashHeaderPainterData::PriorButtonRect(TRect& rect) { rect = header_.PriorButtonRect(); }
void TDashHeaderPainterData::NextButtonRect(TRect& rect) { rect = header_.NextButtonRect(); }

}  // namespace kuv::Reports
