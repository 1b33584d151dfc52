/*
 * Lets a control show the picture of its nearest background-owning ancestor behind itself. The
 * TControl overloads fetch the control's interface and pass it on, so the search and the painting
 * each live in one IControl version. Screen coordinates are the common ground between the
 * control's and the owner's client areas.
 */
#include "client/ui/parent_background.h"

#include "client/ui/paint_manager.h"
#include "server/common/objects/control_adapter.h"

namespace kuv {

bool FindBackgroundOwner(IControl* control, IntfPtr<IBackgroundOwner>& owner, IntfPtr<IControl>& ownerControl) {
  return FindInParents(control, IIDOf<IBackgroundOwner>(), reinterpret_cast<void**>(owner.Receive()), ownerControl);
}

bool FindBackgroundOwner(TControl* control, IntfPtr<IBackgroundOwner>& owner, IntfPtr<IControl>& ownerControl) {
  IntfPtr<IControl> self = ControlInterface(control);
  return FindBackgroundOwner(self.get(), owner, ownerControl);
}

bool HasBackgroundOwner(TControl* control) {
  IntfPtr<IBackgroundOwner> owner;
  IntfPtr<IControl> ownerControl;
  return FindBackgroundOwner(control, owner, ownerControl);
}

bool IsBackgroundTranslucent(TControl* control) {
  IntfPtr<IBackgroundOwner> owner;
  IntfPtr<IControl> ownerControl;
  // The owner is asked only after a successful search, since it is not set otherwise.
  return FindBackgroundOwner(control, owner, ownerControl) && owner->IsTranslucent();
}

bool PaintParentBackground(IControl* control, TDeviceContext* dc, const TRect& screenRect) {
  IntfPtr<IBackgroundOwner> owner;
  IntfPtr<IControl> ownerControl;
  if (!FindBackgroundOwner(control, owner, ownerControl)) return false;
  TRect ownerScreen;
  ownerControl->GetScreenClientRect(ownerScreen);
  if (owner->UsesCache()) {
    // A caching owner takes the area in its own client coordinates: with the owner at (100, 50), a
    // screen rectangle starting at (130, 70) starts at (30, 20).
    owner->CopyBackground(dc, screenRect.Offset(-ownerScreen.Left, -ownerScreen.Top));
    return true;
  }
  TRect self;
  control->GetScreenClientRect(self);
  dc->SaveDC();
  // The clip is given in the control's client coordinates, so it must be set before the origin
  // moves.
  dc->IntersectClipRect(screenRect.Offset(-self.Left, -self.Top));
  dc->State().Origin.X += ownerScreen.Left - screenRect.Left;
  dc->State().Origin.Y += ownerScreen.Top - screenRect.Top;
  owner->CopyBackground(dc, {0, 0, screenRect.Right - ownerScreen.Left, screenRect.Bottom - ownerScreen.Top});
  // Takes back both the clip and the origin, so later drawing in dc is not shifted or cut.
  dc->RestoreDC();
  return true;
}

bool PaintParentBackground(IControl* control, TDeviceContext* dc) {
  TRect self;
  control->GetScreenClientRect(self);
  return PaintParentBackground(control, dc, self);
}

bool PaintParentBackground(TControl* control, TDeviceContext* dc, const TRect& screenRect) {
  return PaintParentBackground(ControlInterface(control).get(), dc, screenRect);
}

bool PaintParentBackground(TControl* control, TDeviceContext* dc) {
  return PaintParentBackground(ControlInterface(control).get(), dc);
}

void ForwardMoveToChildren(TWinControl& control) {
  for (int i = 0; i < control.ControlCount(); ++i) {
    TControl* child = control.Controls(i);
    // The windowed test must come first, as it is what makes the cast valid. Children without a
    // handle yet are passed over; the position sent is the one they already have.
    if (child->IsWindowed() && static_cast<TWinControl*>(child)->HandleAllocated())
      child->Perform(WM_MOVE, 0, MakeLParam(child->Left(), child->Top()));
  }
}

}  // namespace kuv
