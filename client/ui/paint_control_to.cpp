/*
 * Renders a window tree by sending each window the erase and paint messages with the device
 * context in WParam, then doing the same for its child windows with the origin moved and the clip
 * narrowed. Each level saves the context and sets csPaintCopy, and undoes both before it returns.
 */
#include "client/ui/paint_control_to.h"

#include "platform/graphics/device_context.h"

namespace kuv {

namespace {

bool IsPageNotLaidOut(TWinControl& control) {
  IntfPtr<IFramePage> page;
  // A control that does not answer IFramePage is no frame page and is painted as usual.
  if (!control.GetInterface(IIDOf<IFramePage>(), reinterpret_cast<void**>(page.Receive()))) return false;
  return !page->IsLaidOut();
}

void PaintWindowTo(TWinControl& control, TDeviceContext& dc, bool root, bool withFrame, bool withClient) {
  if (!control.Visible() || IsPageNotLaidOut(control)) return;
  control.SetControlState(control.ControlState() | csPaintCopy);
  dc.SaveDC();
  if (!root) {
    // The root is not shifted, so it lands at dc's origin wherever it stands in its own parent.
    dc.State().Origin.X += control.Left();
    dc.State().Origin.Y += control.Top();
  }
  dc.IntersectClipRect({0, 0, control.Width(), control.Height()});
  auto dcParam = reinterpret_cast<uintptr_t>(&dc);
  if (withClient) {
    control.Perform(WM_ERASEBKGND, dcParam);
    control.Perform(WM_PAINT, dcParam);
  }
  const TRect client = control.ClientRect();
  for (int i = 0; i < control.ControlCount(); ++i) {
    TControl* child = control.Controls(i);
    if (child->IsWindowed() && child->Visible() && !IsRectEmpty(IntersectRect(child->BoundsRect(), client)))
      PaintWindowTo(*static_cast<TWinControl*>(child), dc, false, true, true);
  }
  // There is no area outside the client one: the frame is drawn straight into
  // dc over the window's edge, after what lies beneath it.
  if (withFrame) control.Perform(WM_PRINT, dcParam, PRF_NONCLIENT);
  dc.RestoreDC();
  control.SetControlState(control.ControlState() & ~csPaintCopy);
}

}  // namespace

void PaintControlTo(TWinControl& control, TDeviceContext& dc, bool includeRootFrame, bool skipRootClient) {
  PaintWindowTo(control, dc, true, includeRootFrame, !skipRootClient);
}

}  // namespace kuv
