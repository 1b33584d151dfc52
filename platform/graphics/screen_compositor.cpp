/*
 * Paints the desktop colour and then blends each top-level window over it in list order, so later
 * windows cover earlier ones. A window with a layered picture contributes that picture; the others
 * print themselves into a layer of their own size.
 */
#include "platform/graphics/screen_compositor.h"

#include "platform/controls/top_level_windows.h"
#include "platform/graphics/screen.h"

namespace kuv {

namespace {

constexpr TColor kDesktopColor = RGB(58, 110, 165);

}  // namespace

std::unique_ptr<TCairoDC> ComposeScreen() {
  auto screen = std::make_unique<TCairoDC>(Screen().Width, Screen().Height);
  screen->State().Brush = {kDesktopColor, false};
  screen->FillRect({0, 0, Screen().Width, Screen().Height});
  for (TWinControl* window : TopLevelWindows()) {
    // A window without area has nothing to blend and gets no layer.
    if (window->Width() <= 0 || window->Height() <= 0) continue;
    const TRect& place = window->BoundsRect();
    TRect whole{0, 0, window->Width(), window->Height()};
    if (std::shared_ptr<TDeviceContext> picture = LayeredWindowPicture(*window)) {
      screen->AlphaBlend(*picture, whole, place, LayeredWindowAlpha(*window));
      continue;
    }
    TCairoDC layer(window->Width(), window->Height());
    window->SetControlState(window->ControlState() | csPaintCopy);
    // The layer's address travels as the message's first parameter, and the flag around the call
    // is set only while the window prints.
    window->Perform(WM_PRINT, reinterpret_cast<uintptr_t>(&layer),
                    PRF_NONCLIENT | PRF_ERASEBKGND | PRF_CLIENT | PRF_CHILDREN);
    window->SetControlState(window->ControlState() & ~csPaintCopy);
    screen->AlphaBlend(layer, whole, place, LayeredWindowAlpha(*window));
  }
  return screen;
}

void WriteScreenPng(const std::string& path) { ComposeScreen()->SavePng(path); }

}  // namespace kuv
