/*
 * Hands a grid part to the painter as control and cell at once; PaintPart brackets the call in
 * SaveDC and RestoreDC, so that the painter's changes to the device context end with it.
 */
#include "reports/dashboards/grid/grid_control_adapter.h"

#include "reports/dashboards/grid/scrollable_graphic_control.h"

namespace kuv {

TGridControlAdapter::TGridControlAdapter(TScrollableGraphicControl* control, IntfPtr<IPainter> painter)
    : control_(control), painter_(std::move(painter)), control_adapter_(new TControlAdapter(control)) {}

void TGridControlAdapter::SetFont(const TCanvasFont* font) { font_ = font; }

void TGridControlAdapter::PaintPart(const char* part) {
  if (!Canvas || !painter_) return;
  TDeviceContext& dc = Canvas->Selected();
  dc.SaveDC();
  painter_->Paint(static_cast<IControl*>(this), &dc, nullptr, Rect, part);
  dc.RestoreDC();
}

}  // namespace kuv
