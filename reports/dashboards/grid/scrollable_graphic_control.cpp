/*
 * Gives a windowless container two scroll bars that it owns and lays out along its edges. A change
 * of bounds runs PlaceBars, and painting fills the corner from the sizes it gave the bars, so the
 * layout must be current when the control paints.
 */
#include "reports/dashboards/grid/scrollable_graphic_control.h"

#include "platform/graphics/device_context.h"
#include "platform/graphics/screen.h"

namespace kuv {

TScrollableGraphicControl::TScrollableGraphicControl()
    : horz_bar_(std::make_unique<TGraphicScrollBar>()), vert_bar_(std::make_unique<TGraphicScrollBar>()) {
  SetControlStyle(ControlStyle() | csOpaque);
  horz_bar_->SetHorizontal(true);
  horz_bar_->SetHeight(Screen().ScrollBarWidth);
  vert_bar_->SetWidth(Screen().ScrollBarWidth);
  horz_bar_->SetContainer(this);
  vert_bar_->SetContainer(this);
}

TScrollableGraphicControl::~TScrollableGraphicControl() {
  Destroying();
  horz_bar_.reset();
  vert_bar_.reset();
}

int32_t TScrollableGraphicControl::ClientHeight() const {
  return Height() - (horz_bar_->Visible() ? horz_bar_->Height() : 0);
}

int32_t TScrollableGraphicControl::ClientWidth() const {
  return Width() - (vert_bar_->Visible() ? vert_bar_->Width() : 0);
}

void TScrollableGraphicControl::BarChanged(TGraphicScrollBar&) { Invalidate(); }

void TScrollableGraphicControl::PaintControl(TDeviceContext& dc) {
  TContainerGraphicControl::PaintControl(dc);
  if (!horz_bar_->Visible() || !vert_bar_->Visible()) return;
  dc.State().Brush = {clBtnFace, false};
  dc.FillRect({horz_bar_->Width(), vert_bar_->Height(), Width(), Height()});
}

void TScrollableGraphicControl::BoundsChanged() {
  TContainerGraphicControl::BoundsChanged();
  PlaceBars();
}

// A hidden bar keeps its old bounds, so the layout has to run again once a bar is shown.
void TScrollableGraphicControl::PlaceBars() {
  const bool both = horz_bar_->Visible() && vert_bar_->Visible();
  // At width 200 with bars 17 thick, the horizontal bar is 184 wide and the vertical one starts at
  // 183, so they share one pixel column.
  const int32_t a = both ? vert_bar_->Width() - 1 : 0;
  if (horz_bar_->Visible()) {
    const int32_t h = horz_bar_->Height();
    horz_bar_->SetBounds(0, Height() - h, Width() - a, h);
  }
  if (vert_bar_->Visible()) {
    const int32_t w = vert_bar_->Width();
    vert_bar_->SetBounds(Width() - w, 0, w, Height() - a);
  }
}

}  // namespace kuv
