#include "client/ui/back_buffer.h"

#include <memory>

#include "platform/graphics/screen.h"

namespace kuv {

namespace {

struct TSharedBackBuffer {
  std::unique_ptr<TCairoDC> Bitmap;
  int Uses = 0;
};

thread_local TSharedBackBuffer sharedBackBuffer;

}  // namespace

TCairoDC* AcquireBackBuffer() {
  if (!sharedBackBuffer.Bitmap) sharedBackBuffer.Bitmap = std::make_unique<TCairoDC>(Screen().Width, Screen().Height);
  ++sharedBackBuffer.Uses;
  sharedBackBuffer.Bitmap->SaveDC();
  return sharedBackBuffer.Bitmap.get();
}

void ReleaseBackBuffer(TCairoDC*& buffer) {
  if (!buffer) return;
  buffer->RestoreDC();
  buffer = nullptr;
  if (--sharedBackBuffer.Uses == 0) sharedBackBuffer.Bitmap.reset();
}

int BackBufferUseCount() { return sharedBackBuffer.Uses; }

bool PaintThroughBackBuffer(TWinControl& window, TCairoDC& buffer, bool doubleBuffered, const TMessage& message,
                            const std::function<void(TDeviceContext&)>& paint) {
  if (message.Msg != WM_PAINT || message.WParam || !doubleBuffered || Screen().DesktopComposition) return false;
  TPaintStruct ps;
  if (TDeviceContext* target = window.BeginPaint(ps)) {
    const TRect& update = ps.Paint;
    buffer.SaveDC();
    buffer.State().Origin = {-update.Left, -update.Top};
    buffer.State().Clipped = false;
    buffer.IntersectClipRect(update);
    try {
      paint(buffer);
    } catch (...) {
      buffer.RestoreDC();
      window.EndPaint(ps);
      throw;
    }
    buffer.RestoreDC();
    target->CopyRect(buffer, {0, 0, update.Width(), update.Height()}, {update.Left, update.Top});
  }
  window.EndPaint(ps);
  return true;
}

}  // namespace kuv
