/*
 * Scrolls its children over a background that may belong to a parent. Such a picture must stay in
 * place while the content moves, so scrolling repaints the whole client area, with window updates
 * locked in between to hide half-finished steps. Painting goes through a back buffer kept between
 * paints, when that applies, and otherwise through the base class.
 */
#include "client/ui/dm_scroll_box.h"

#include "client/ui/parent_background.h"

namespace kuv {

TdmScrollBox::TdmScrollBox() {
  SetControlStyle(ControlStyle() | csAcceptsControls | csOpaque);
  SetControlState(ControlState() | csCustomPaint);
  BorderStyle = TBorderStyle::bsNone;
}

TdmScrollBox::~TdmScrollBox() { ReleaseBackBuffer(buffer_); }

// Starts at the box itself and stops at the first composited window. The answer is stored, so it
// is worked out again on creation and whenever the parent changes.
void TdmScrollBox::FindCompositedWindow() {
  inCompositedWindow_ = false;
  for (const TWinControl* w = this; w && !inCompositedWindow_; w = w->Parent())
    inCompositedWindow_ = (w->ExStyle() & WS_EX_COMPOSITED) != 0;
}

void TdmScrollBox::ParentChanged() {
  TScrollBox::ParentChanged();
  FindCompositedWindow();
}

void TdmScrollBox::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_CREATE:
      TScrollBox::WndProc(message);
      return FindCompositedWindow();
    case WM_ERASEBKGND: message.Result = 1; return;  // the paint covers it
    case WM_HSCROLL:
    case WM_VSCROLL: return ScrollStep(message);
    case WM_PAINT:
      if (PaintThroughBackBuffer(*this, buffer_, doubleBuffered_, message, [this](TDeviceContext& dc) { PaintHandler(dc); }))
        return;
      [[fallthrough]];
    default: TScrollBox::WndProc(message);
  }
}

// A thumb being dragged scrolls as if it had been dropped there.
void TdmScrollBox::ScrollStep(TMessage& message) {
  // The low word is the scroll code and the high word the position, which must survive: 0x00780005
  // becomes 0x00780004, a drop at 120.
  if ((message.WParam & 0xFFFF) == SB_THUMBTRACK) message.WParam = (message.WParam & ~uintptr_t(0xFFFF)) | SB_THUMBPOSITION;
  // Only one window can be locked at a time, so the lock is released only if it was obtained here,
  // also when OnScroll throws.
  const bool locked = LockWindowUpdate(this);
  try {
    TScrollBox::WndProc(message);
    if (OnScroll) OnScroll(this);
  } catch (...) {
    if (locked) LockWindowUpdate(nullptr);
    throw;
  }
  InvalidateRect(nullptr, false);
  if (locked) LockWindowUpdate(nullptr);
  // Paints at once, after unlocking, so the new position shows during a drag.
  Update();
}

void TdmScrollBox::AutoScrollInView(TControl* control) {
  if (!HasBackgroundOwner(this) || !IsBackgroundTranslucent(this)) return TScrollBox::AutoScrollInView(control);
  const int32_t before = VertScrollBar().Position;
  const bool locked = LockWindowUpdate(this);
  TScrollBox::AutoScrollInView(control);
  const bool moved = VertScrollBar().Position != before;
  if (moved) InvalidateRect(nullptr, false);
  if (locked) LockWindowUpdate(nullptr);
  if (moved) Update();
}

void TdmScrollBox::PaintWindow(TDeviceContext& dc) {
  if (PaintParentBackground(this, &dc)) return;
  dc.State().Brush = {Color(), false};
  dc.FillRect(ClientRect());
}

void TdmScrollBox::BoundsChanged() {
  TScrollBox::BoundsChanged();
  Invalidate();
}

void TdmScrollBox::Moved() {
  TScrollBox::Moved();
  if (IsBackgroundTranslucent(this)) ForwardMoveToChildren(*this);
}

}  // namespace kuv
