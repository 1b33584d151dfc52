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

}  // namespace kuv
