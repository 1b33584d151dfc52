#pragma once
// Pictures of live controls: a window control and all its child windows
// rendered into one device context, as the busy overlay, the shadowed pop-ups
// and the document forms take them.
#include "platform/controls/win_control.h"
#include "platform/core/interface.h"

namespace kuv {

// A page of a method frame; a page not laid out yet is left out of pictures.
struct IFramePage : IInterface {
  static constexpr TGUID IID{0x0D403398, 0xF304, 0x493F, {0x89, 0xE6, 0xF4, 0x4A, 0xDA, 0x6D, 0x54, 0x82}};
  virtual bool IsLaidOut() = 0;
};

// Renders control (its top-left corner at dc's origin) and then, depth first,
// each visible child window that meets its client area. Invisible controls
// and frame pages that are not laid out are skipped with their children.
// Child windows always get their frame; the root only with includeRootFrame.
// With skipRootClient the root's own background and client are not painted.
void PaintControlTo(TWinControl& control, TDeviceContext& dc, bool includeRootFrame, bool skipRootClient);

}  // namespace kuv
