#pragma once
// Translucency: a control shows the picture of the nearest background owner
// among its parents behind itself.
#include "client/ui/painter_interfaces.h"
#include "platform/controls/win_control.h"

namespace kuv {

// The nearest ancestor that owns a background, and its IControl.
bool FindBackgroundOwner(IControl* control, IntfPtr<IBackgroundOwner>& owner, IntfPtr<IControl>& ownerControl);
bool FindBackgroundOwner(TControl* control, IntfPtr<IBackgroundOwner>& owner, IntfPtr<IControl>& ownerControl);
bool HasBackgroundOwner(TControl* control);
// The nearest owner's IsTranslucent; false without an owner.
bool IsBackgroundTranslucent(TControl* control);

// Paints the nearest owner's picture of screenRect (screen coordinates) into
// dc, whose origin is the control's client origin; false without an owner.
bool PaintParentBackground(TControl* control, TDeviceContext* dc, const TRect& screenRect);
// Over the control's client area on the screen.
bool PaintParentBackground(TControl* control, TDeviceContext* dc);
bool PaintParentBackground(IControl* control, TDeviceContext* dc, const TRect& screenRect);
bool PaintParentBackground(IControl* control, TDeviceContext* dc);

// Sends every child window that has a window WM_MOVE with its own place, so
// that translucent children repaint the picture now behind them.
void ForwardMoveToChildren(TWinControl& control);

}  // namespace kuv
