#include "client/ui/buffered_win_control.h"

#include "client/ui/parent_background.h"
#include "platform/graphics/screen.h"
#include "server/common/objects/control_adapter.h"

namespace kuv {

TBufferedWinControl::TBufferedWinControl()
    : adapter_(new TControlAdapter(this)), buffer_(AcquireBackBuffer()) {}

TBufferedWinControl::~TBufferedWinControl() { ReleaseBackBuffer(buffer_); }

bool TBufferedWinControl::GetInterface(const TGUID& iid, void** obj) {
  if (iid == IIDOf<IControl>()) {
    adapter_->AddRef();
    *obj = adapter_.get();
    return true;
  }
  return TWinControl::GetInterface(iid, obj);
}

void TBufferedWinControl::PaintMessage(TDeviceContext& window, const TRect& update) {
  paintPending_ = false;
  if (!doubleBuffered_ || Screen().DesktopComposition) return PaintWindow(window);
  buffer_->SaveDC();
  buffer_->State().Origin = {-update.Left, -update.Top};
  buffer_->IntersectClipRect(update);
  PaintWindow(*buffer_);
  buffer_->RestoreDC();
  window.CopyRect(*buffer_, {0, 0, update.Width(), update.Height()}, {update.Left, update.Top});
}

void TBufferedWinControl::Moved() {
  if (HasBackgroundOwner(this)) Invalidate();
}

}  // namespace kuv
