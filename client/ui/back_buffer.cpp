/*
 * Manages two bitmaps per thread: a counted screen-sized one that controls borrow for painting,
 * and a growing one for grid cells. A control's first paint message acquires the shared one
 * through the reference it passes in, and later paints reuse that reference until the control
 * releases it. Both are thread-local, so they need no locking, but a pointer to them must not be
 * handed to another thread.
 */
#include "client/ui/back_buffer.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/controls/off_screen_paint.h"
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
  // The screen size is read only when the bitmap is made; a later change of it counts once all
  // users have released and one acquires again.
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

TCairoDC& GrowBackBuffer(int width, int height) {
  thread_local std::unique_ptr<TCairoDC> cells;
  if (!cells || cells->Width() < width || cells->Height() < height) {
    // Each side grows on its own: a 100 x 20 buffer asked for 50 x 40 becomes 100 x 40.
    const int w = std::max(width, cells ? cells->Width() : 1), h = std::max(height, cells ? cells->Height() : 1);
    auto grown = std::make_unique<TCairoDC>(std::max(w, 1), std::max(h, 1));
    // A row of cells may grow the buffer half way: what it holds stays.
    if (cells) {
      // The origin is zeroed so that the copy addresses real pixels, then handed to the new bitmap
      // so that painting goes on at the same place.
      const TPoint origin = std::exchange(cells->State().Origin, TPoint{});
      grown->CopyRect(*cells, {0, 0, cells->Width(), cells->Height()}, {0, 0});
      grown->State().Origin = origin;
    }
    cells = std::move(grown);
  }
  // A later call that grows the buffer destroys this bitmap, so callers must not keep the
  // reference across calls.
  return *cells;
}

bool PaintThroughBackBuffer(TWinControl& window, TCairoDC& buffer, bool doubleBuffered, const TMessage& message,
                            const std::function<void(TDeviceContext&)>& paint) {
  if (message.Msg != WM_PAINT || message.WParam || !doubleBuffered || Screen().DesktopComposition) return false;
  PaintOffScreen(window, &buffer, paint);
  return true;
}

bool PaintThroughBackBuffer(TWinControl& window, TCairoDC*& buffer, bool doubleBuffered, const TMessage& message,
                            const std::function<void(TDeviceContext&)>& paint) {
  if (message.Msg == WM_PAINT && !message.WParam && !buffer) buffer = AcquireBackBuffer();
  // Before the first paint message there is no buffer, and the caller handles the message as
  // usual.
  return buffer && PaintThroughBackBuffer(window, *buffer, doubleBuffered, message, paint);
}

}  // namespace kuv
