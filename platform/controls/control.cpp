#include "platform/controls/control.h"

#include <algorithm>

#include "platform/controls/win_control.h"
#include "platform/graphics/canvas.h"

namespace kuv {

namespace {

thread_local TControl* captureControl = nullptr;
thread_local TControl* mouseControl = nullptr;

// The button and the kind (0 down, 1 up, 2 double click) of a mouse-button message.
bool MouseButtonOf(uint32_t msg, TMouseButton& button, int& kind) {
  if (msg < WM_LBUTTONDOWN || msg > WM_MBUTTONDBLCLK) return false;
  int index = int(msg - WM_LBUTTONDOWN);
  button = TMouseButton(index / 3);
  kind = index % 3;
  return true;
}

}  // namespace

TControl* GetCaptureControl() { return captureControl; }

void SetCaptureControl(TControl* control) {
  TControl* losing = captureControl;
  captureControl = control;
  if (losing && losing != control) losing->Perform(WM_CAPTURECHANGED);
}

TControl* GetMouseControl() { return mouseControl; }

void SetMouseControl(TControl* control) {
  TControl* left = mouseControl;
  mouseControl = control;
  if (left && left != control) left->Perform(WM_MOUSELEAVE);
}

TControl::TControl() : WindowProc([this](TMessage& message) { WndProc(message); }) {}

TControl::~TControl() {
  Destroying();
  if (captureControl == this) captureControl = nullptr;
  if (mouseControl == this) mouseControl = nullptr;
  if (parent_ && Visible()) Invalidate();
  SetParent(nullptr);
}

intptr_t TControl::Perform(uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  TMessage message{msg, wparam, lparam, 0};
  // A control being destroyed no longer reaches what subclassed it.
  if (ComponentState() & csDestroying) WndProc(message);
  else WindowProc(message);
  return message.Result;
}

void TControl::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Invalidate();
}

const TCanvasFont& TControl::Font() const {
  static const TCanvasFont defaultFont;
  return font_ ? *font_ : defaultFont;
}

void TControl::SetFont(const TCanvasFont& font) {
  parentFont_ = false;
  ChangeFont(font);
}

void TControl::SetParentFont(bool on) {
  parentFont_ = on;
  TakeParentFont();
}

void TControl::TakeParentFont() {
  if (parentFont_ && parent_) ChangeFont(parent_->Font());
}

void TControl::ChangeFont(const TCanvasFont& font) {
  if (font == Font()) return;
  font_ = std::make_unique<TCanvasFont>(font);
  FontChanged();
  if (!IsWindowed()) return;
  auto& self = static_cast<TWinControl&>(*this);
  for (int i = 0; i < self.ControlCount(); ++i) self.Controls(i)->Perform(CM_PARENTFONTCHANGED);
}

void TControl::Invalidate() {
  if (parent_ && Visible() && !(ComponentState() & csLoading)) parent_->InvalidateRect(&bounds_);
}

void TControl::Repaint() {
  Invalidate();
  for (TWinControl* p = parent_; p; p = p->Parent())
    if (!p->Parent()) p->Update();
}

void TControl::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_MOVE: Moved(); break;
    case WM_SIZE:
      BoundsChanged();
      if (OnResize) OnResize(this);
      break;
    case WM_CANCELMODE:
      if (captureControl == this) SetCaptureControl(nullptr);
      break;
    case CM_PARENTFONTCHANGED: TakeParentFont(); break;
    case WM_PAINT:
      if (message.WParam) PaintControl(*reinterpret_cast<TDeviceContext*>(message.WParam));
      break;
    case WM_MOUSEMOVE: {
      TPoint p = PointFromLParam(message.LParam);
      MouseMove(ShiftFromMouseKeys(message.WParam), p.X, p.Y);
      break;
    }
    default: MouseMessage(message); break;
  }
}

void TControl::SendToBack() {
  if (!parent_) return;
  std::vector<TControl*>& siblings = parent_->controls_;
  std::erase(siblings, this);
  siblings.insert(siblings.begin(), this);
  Invalidate();
}

void TControl::MouseMessage(TMessage& message) {
  TMouseButton button;
  int kind;
  if (!MouseButtonOf(message.Msg, button, kind)) return;
  TPoint p = PointFromLParam(message.LParam);
  TShiftState shift = ShiftFromMouseKeys(message.WParam);
  // Without csDoubleClicks a double click is a second press.
  if (kind == 2 && (style_ & csDoubleClicks)) {
    if (button == TMouseButton::mbLeft) DblClick();
    shift |= ssDouble;
    kind = 0;
  } else if (kind == 2) {
    kind = 0;
  }
  if (kind == 0) {
    if (style_ & csCaptureMouse) SetCaptureControl(this);
    if (button == TMouseButton::mbLeft && (style_ & csClickEvents)) state_ |= csLButtonDown | csClicked;
    MouseDown(button, shift, p.X, p.Y);
    return;
  }
  if (captureControl == this) SetCaptureControl(nullptr);
  bool clicked = button == TMouseButton::mbLeft && (state_ & csClicked);
  state_ &= ~(csLButtonDown | csClicked);
  MouseUp(button, shift, p.X, p.Y);
  if (clicked && p.X >= 0 && p.Y >= 0 && p.X < Width() && p.Y < Height()) Click();
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_) {
    if (Visible()) Invalidate();
    parent_->RemoveControl(this);
  }
  if (parent) {
    parent->InsertControl(this);
    if (Visible()) Invalidate();
  }
  TakeParentFont();
  ParentChanged();
}

void TControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  TRect next{left, top, left + std::max(width, 0), top + std::max(height, 0)};
  if (next == bounds_) return;
  bool resized = next.Width() != bounds_.Width() || next.Height() != bounds_.Height();
  bool moved = next.Left != bounds_.Left || next.Top != bounds_.Top;
  Invalidate();  // the place it leaves
  bounds_ = next;
  if (resized) Perform(WM_SIZE, 0, MakeLParam(next.Width(), next.Height()));
  if (moved) Perform(WM_MOVE, 0, MakeLParam(next.Left, next.Top));
  Invalidate();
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
  if (!visible) Invalidate();
  visible_ = visible;
  if (visible) Invalidate();
  if (!visible && parent_) parent_->LoseFocusWithin(this);
  RequestParentAlign();
  Perform(CM_VISIBLECHANGED, visible ? 1 : 0);
}

void TControl::RequestParentAlign() {
  if (ComponentState() & csLoading) return;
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

TPoint TControl::ScreenToClient(TPoint point) const {
  TPoint origin = ClientOrigin();
  return {point.X - origin.X, point.Y - origin.Y};
}

}  // namespace kuv
