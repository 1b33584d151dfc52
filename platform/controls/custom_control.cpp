#include "platform/controls/custom_control.h"

namespace kuv {

void PaintOnCanvas(TControl& control, TCanvas& canvas, TDeviceContext& dc, const std::function<void()>& paint) {
  struct TAttached {
    TControl& Control;
    TCanvas& Canvas;
    ~TAttached() {
      Canvas.SetHandle(nullptr);
      Control.SetControlState(Control.ControlState() & ~csCustomPaint);
    }
  } attached{control, canvas};
  canvas.SetHandle(&dc);
  control.SetControlState(control.ControlState() | csCustomPaint);
  dc.SaveDC();
  try {
    paint();
  } catch (...) {
    dc.RestoreDC();
    throw;
  }
  dc.RestoreDC();
}

void TCustomControl::PaintWindow(TDeviceContext& dc) {
  PaintOnCanvas(*this, canvas_, dc, [this] { Paint(); });
}

void TGraphicControl::PaintControl(TDeviceContext& dc) {
  PaintOnCanvas(*this, canvas_, dc, [this] { Paint(); });
}

}  // namespace kuv
