#pragma once
// The screen as a picture: the shown top-level windows of the thread, bottom
// first, each printed with its frame and child windows (WM_PRINT) at its
// place, layered windows blended with their constant alpha (those with a
// picture of their own show it with its per-pixel alpha), over a plain
// desktop of the screen's size.
#include <memory>
#include <string>

#include "platform/graphics/cairo_dc.h"

namespace kuv {

std::unique_ptr<TCairoDC> ComposeScreen();
void WriteScreenPng(const std::string& path);

}  // namespace kuv
