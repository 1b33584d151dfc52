/*
 * Routes a control's paint messages through the shared buffer and falls back to the inherited
 * handling when the buffer declines. The buffer reference stays null until the first paint message
 * and is given back on destruction.
 */
#include "client/ui/buffered_win_control.h"

#include "client/ui/parent_background.h"
#include "server/common/objects/control_adapter.h"

namespace kuv {

TBufferedWinControl::TBufferedWinControl() : adapter_(new TControlAdapter(this)) {
  SetControlStyle(ControlStyle() | csAcceptsControls | csOpaque);
}

TBufferedWinControl::~TBufferedWinControl() { ReleaseBackBuffer(buffer_); }

bool TBufferedWinControl::GetInterface(const TGUID& iid, void** obj) {
  if (iid == IIDOf<IControl>()) {
    // The reference added here belongs to the caller, who releases it.
    adapter_->AddRef();
    *obj = adapter_.get();
    return true;
  }
  return TCustomControl::GetInterface(iid, obj);
}

void TBufferedWinControl::WndProc(TMessage& message) {
  if (message.Msg == WM_ERASEBKGND) {
    message.Result = 1;
    return;
  }
  if (PaintThroughBackBuffer(*this, buffer_, doubleBuffered_, message, [this](TDeviceContext& dc) { PaintHandler(dc); }))
    return;
  TCustomControl::WndProc(message);
}

void TBufferedWinControl::BoundsChanged() {
  TCustomControl::BoundsChanged();
  // The whole client area is invalidated and painted before the call returns, so no stale content
  // waits for a later paint message.
  Invalidate();
  Update();
}

void TBufferedWinControl::Moved() {
  if (HasBackgroundOwner(this)) Invalidate();
}

}  // namespace kuv
