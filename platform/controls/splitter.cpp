/*
 * Resizes a sibling control while the bar is dragged. A left press picks the target and records
 * the pointer position and the target's size, each move derives a new size from those records, and
 * a release ends the drag. While target_ is nullptr no drag is in progress, and moves and releases
 * go no further than the base class.
 */
#include "platform/controls/splitter.h"

#include <algorithm>

namespace kuv {

TSplitter::TSplitter() {
  SetAlign(TAlign::alLeft);
  SetBounds(0, 0, 3, 100);
  SetCursor(crSizeWE);
}

TControl* TSplitter::FindTarget() const {
  const TWinControl* parent = Parent();
  if (!parent) return nullptr;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (c == this || !c->Visible() || c->Align() != Align()) continue;
    const TRect& r = c->BoundsRect();
    const bool touches = (Align() == TAlign::alLeft && r.Right == Left()) ||
                         (Align() == TAlign::alRight && r.Left == BoundsRect().Right) ||
                         (Align() == TAlign::alTop && r.Bottom == Top()) ||
                         (Align() == TAlign::alBottom && r.Top == BoundsRect().Bottom);
    if (touches) return c;
  }
  return nullptr;
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft) return;
  target_ = FindTarget();
  if (!target_) return;
  // Parent coordinates hold still while the bar moves. With the bar at 50, a press at x 1 gives
  // 51; once it stands at 80, x 1 gives 81, a true delta of 30.
  start_ = ParentCoordinate(x, y);
  startSize_ = Horizontal() ? target_->Width() : target_->Height();
}

void TSplitter::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TGraphicControl::MouseMove(shift, x, y);
  if (!target_) return;
  const int32_t delta = ParentCoordinate(x, y) - start_;
  const bool growsWithDelta = Align() == TAlign::alLeft || Align() == TAlign::alTop;
  // Based on the size at the press, so successive moves do not add up.
  const int32_t size = std::max(MinSize, startSize_ + (growsWithDelta ? delta : -delta));
  const TRect& r = target_->BoundsRect();
  if (Horizontal())
    target_->SetBounds(Align() == TAlign::alRight ? r.Right - size : r.Left, r.Top, size, r.Height());
  else
    target_->SetBounds(r.Left, Align() == TAlign::alBottom ? r.Bottom - size : r.Top, r.Width(), size);
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TGraphicControl::MouseUp(button, shift, x, y);
  if (!target_) return;
  // Cleared first, so the handler runs with the drag already over, even one that never moved.
  target_ = nullptr;
  if (OnMoved) OnMoved(this);
}

}  // namespace kuv
