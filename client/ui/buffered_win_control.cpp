#include "client/ui/buffered_win_control.h"

#include "client/ui/parent_background.h"
#include "platform/graphics/screen.h"
#include "server/common/objects/control_adapter.h"

namespace kuv {

TBufferedWinControl::TBufferedWinControl() : adapter_(new TControlAdapter(this)), buffer_(AcquireBackBuffer()) {
  SetControlStyle(ControlStyle() | csAcceptsControls | csOpaque);
}

TBufferedWinControl::~TBufferedWinControl() { ReleaseBackBuffer(buffer_); }

bool TBufferedWinControl::GetInterface(const TGUID& iid, void** obj) {
  if (iid == IIDOf<IControl>()) {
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
  if (message.Msg != WM_PAINT || message.WParam || !doubleBuffered_ || Screen().DesktopComposition)
    return TCustomControl::WndProc(message);
  TPaintStruct paint;
  if (TDeviceContext* window = BeginPaint(paint)) BufferedPaint(*window, paint.Paint);
  EndPaint(paint);
}

void TBufferedWinControl::BufferedPaint(TDeviceContext& window, const TRect& update) {
  buffer_->SaveDC();
  buffer_->State().Origin = {-update.Left, -update.Top};
  buffer_->State().Clipped = false;
  buffer_->IntersectClipRect(update);
  try {
    PaintHandler(*buffer_);
  } catch (...) {
    buffer_->RestoreDC();
    throw;
  }
  buffer_->RestoreDC();
  window.CopyRect(*buffer_, {0, 0, update.Width(), update.Height()}, {update.Left, update.Top});
}

void TBufferedWinControl::BoundsChanged() {
  TCustomControl::BoundsChanged();
  Invalidate();
  Update();
}

void TBufferedWinControl::Moved() {
  if (HasBackgroundOwner(this)) Invalidate();
}

}  // namespace kuv
