#pragma once
// The shared back buffer: one screen-sized bitmap that every buffered control
// of a thread paints through, instead of one bitmap per control and paint.
// The first acquisition makes it; each acquisition saves the context's state
// and each release restores it; the last release frees it. Threads that
// build reports at once each have their own.
#include <functional>

#include "platform/controls/win_control.h"
#include "platform/graphics/cairo_dc.h"

namespace kuv {

TCairoDC* AcquireBackBuffer();
// Clears buffer; a cleared reference releases nothing.
void ReleaseBackBuffer(TCairoDC*& buffer);
// Users of this thread's buffer (0: there is none).
int BackBufferUseCount();

// The cell buffer of this thread, which grids paint each cell into before
// copying it onto the screen: grown, never shrunk, to at least width x
// height, and kept while the thread lives.
TCairoDC& GrowBackBuffer(int width, int height);

// The paint message of a window painted through buffer: without a context in
// the message, double buffered and with the desktop not composing, the
// update rectangle is painted by paint into the buffer at its origin, then
// copied to its place in the window, so a partial repaint gives the pixels of
// a full one. Answers false when the window must paint as usual.
bool PaintThroughBackBuffer(TWinControl& window, TCairoDC& buffer, bool doubleBuffered, const TMessage& message,
                            const std::function<void(TDeviceContext&)>& paint);
// The same for a control's own reference to the shared buffer, taken at its
// first paint: controls that are only laid out (a report document written
// to a file, as in the server) never fill a screen-sized bitmap.
bool PaintThroughBackBuffer(TWinControl& window, TCairoDC*& buffer, bool doubleBuffered, const TMessage& message,
                            const std::function<void(TDeviceContext&)>& paint);

}  // namespace kuv
