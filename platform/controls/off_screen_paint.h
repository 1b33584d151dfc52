#pragma once
// Painting a window's update rectangle through an off-screen bitmap: the
// rectangle is rendered into the bitmap at its origin, then copied to its
// place in the window in one step, so the window never shows a half-drawn
// picture and a partial repaint gives the pixels of a full one.
#include <functional>

#include "platform/controls/win_control.h"

namespace kuv {

// Runs the window's paint cycle (BeginPaint to EndPaint) through bitmap, or,
// with none given, through a bitmap compatible with the window's surface made
// for this paint; a surface that has none is painted directly.
void PaintOffScreen(TWinControl& window, TDeviceContext* bitmap, const std::function<void(TDeviceContext&)>& paint);

}  // namespace kuv
