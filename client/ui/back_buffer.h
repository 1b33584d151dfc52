#pragma once
// The shared back buffer: one screen-sized bitmap that every buffered control
// of a thread paints through, instead of one bitmap per control and paint.
// The first acquisition makes it; each acquisition saves the context's state
// and each release restores it; the last release frees it. Threads that
// build reports at once each have their own.
#include "platform/graphics/cairo_dc.h"

namespace kuv {

TCairoDC* AcquireBackBuffer();
// Clears buffer; a cleared reference releases nothing.
void ReleaseBackBuffer(TCairoDC*& buffer);
// Users of this thread's buffer (0: there is none).
int BackBufferUseCount();

}  // namespace kuv
