#pragma once
// The top-level windows of a thread (windowed controls without a parent):
// their stacking order, the active one, layered transparency and cancel mode.
// Windows with WS_EX_TOPMOST stay above the others; a window with
// WS_EX_NOACTIVATE (a pop-up) shows without ever becoming active; an owned
// window stays above its owner and goes with it. When the
// active window changes, the control holding the mouse capture is told
// WM_CANCELMODE first, so that pop-ups working on a captured mouse close.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/controls/win_control.h"

namespace kuv {

// Makes window visible with its handle, on top of its band, and active when
// activate is true and it accepts activation.
void ShowTopLevelWindow(TWinControl& window, bool activate);
// Hides window; when it was active, the highest visible window below that
// accepts activation becomes active (or none).
void HideTopLevelWindow(TWinControl& window);
// Puts a shown window on top of its band (the topmost band with WS_EX_TOPMOST).
void BringWindowToTop(TWinControl& window);
// Sets or clears WS_EX_TOPMOST and moves the window into its band.
void SetWindowTopMost(TWinControl& window, bool topMost);
// The shown top-level windows of the thread, bottom first.
std::vector<TWinControl*> TopLevelWindows();
// The highest shown window under a screen point, skipping mouse-transparent
// ones (WS_EX_TRANSPARENT); nullptr when none is there.
TWinControl* WindowFromPoint(TPoint screenPoint);

TWinControl* GetActiveWindow();
// Answers false, changing nothing, for a window that is hidden or refuses
// activation. The window losing activation gets WM_ACTIVATE (WA_INACTIVE),
// the new one WM_ACTIVATE (WA_ACTIVE) and goes on top of its band; nullptr
// leaves no window active.
bool SetActiveWindow(TWinControl* window);

// The owner of a top-level window with a handle (nullptr: none), as long as
// both handles last: shown, the owned window stays above its owner, and it
// goes (hidden, its handle destroyed) when the owner's handle is destroyed.
void SetWindowOwner(TWinControl& window, TWinControl* owner);
TWinControl* WindowOwner(TWinControl& window);
// What destroying owner's handle does to the windows it owns.
void DestroyOwnedWindows(HWND owner);

// Sends WM_CANCELMODE to the control holding the mouse capture, if any.
void CancelMode();

// The constant alpha of a layered window (WS_EX_LAYERED), 255 until set.
void SetLayeredWindowAlpha(TWinControl& window, uint8_t alpha);
uint8_t LayeredWindowAlpha(TWinControl& window);
// A layered window that paints itself once into a picture with per-pixel
// alpha (premultiplied ARGB of the window's size): the screen shows the
// picture, weighed by the constant alpha, in place of the window's painting.
void UpdateLayeredWindow(TWinControl& window, std::shared_ptr<TDeviceContext> picture, uint8_t alpha);
// nullptr until a picture is given, and for a window that is not layered.
std::shared_ptr<TDeviceContext> LayeredWindowPicture(TWinControl& window);

}  // namespace kuv
