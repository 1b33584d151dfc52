#include "platform/controls/control.h"

#include <algorithm>

#include "platform/controls/win_control.h"

namespace kuv {

TControl::~TControl() { SetParent(nullptr); }

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_) parent_->RemoveControl(this);
  if (parent) parent->InsertControl(this);
}

void TControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  TRect next{left, top, left + std::max(width, 0), top + std::max(height, 0)};
  if (next == bounds_) return;
  bool resized = next.Width() != bounds_.Width() || next.Height() != bounds_.Height();
  bool moved = next.Left != bounds_.Left || next.Top != bounds_.Top;
  bounds_ = next;
  if (resized) BoundsChanged();
  if (moved) Moved();
  RequestParentAlign();
}

void TControl::SetAlign(TAlign align) {
  if (align == align_) return;
  TAlign before = align_;
  align_ = align;
  // A control that stops being aligned keeps its last place.
  if (before != TAlign::alNone || align != TAlign::alNone) RequestParentAlign();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (!visible && parent_) parent_->LoseFocusWithin(this);
  RequestParentAlign();
}

void TControl::RequestParentAlign() {
  if (parent_ && align_ != TAlign::alNone && align_ != TAlign::alCustom) parent_->AlignControls();
}

TPoint TControl::ClientOrigin() const {
  if (!parent_) return {Left(), Top()};
  TPoint p = parent_->ClientOrigin();
  return {p.X + Left(), p.Y + Top()};
}

TPoint TControl::ClientToScreen(TPoint point) const {
  TPoint origin = ClientOrigin();
  return {origin.X + point.X, origin.Y + point.Y};
}

}  // namespace kuv
