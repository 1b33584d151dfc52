#include "platform/controls/input_events.h"

#include "platform/controls/action_list.h"

namespace kuv {

namespace {

thread_local TCursor currentCursor = crDefault;
thread_local TPoint cursorPos;
thread_local TShiftState keyShift = 0;

TShiftState ButtonShift(TMouseButton button) {
  switch (button) {
    case TMouseButton::mbLeft: return ssLeft;
    case TMouseButton::mbRight: return ssRight;
    case TMouseButton::mbMiddle: return ssMiddle;
  }
  return 0;
}

// The message of a button: down, up or double click (0, 1, 2).
uint32_t ButtonMessage(TMouseButton button, int kind) { return WM_LBUTTONDOWN + uint32_t(button) * 3 + uint32_t(kind); }

// Sends a mouse message to the control that gets the mouse at point.
void SendMouse(TWinControl& top, uint32_t msg, TPoint point, TShiftState shift) {
  cursorPos = top.ClientToScreen(point);
  TControl* under = ControlAtPos(top, point);
  SetMouseControl(under);  // the control left behind hears of it, captured or not
  TControl* target = GetCaptureControl();
  if (!target) target = under;
  if (!target) return;
  TPoint local = target->ScreenToClient(top.ClientToScreen(point));
  target->Perform(WM_SETCURSOR, 0, MakeLParam(local.X, local.Y));
  currentCursor = target->Cursor();
  if (!target->Enabled()) return;
  target->Perform(msg, MouseKeysFromShift(shift), MakeLParam(local.X, local.Y));
}

TWinControl& KeyTarget(TWinControl& top) {
  TWinControl* focused = top.FocusedControl();
  return focused ? *focused : top;
}

}  // namespace

TControl* ControlAtPos(TWinControl& parent, TPoint point) {
  TRect client = parent.ClientRect();
  if (point.X < client.Left || point.Y < client.Top || point.X >= client.Right || point.Y >= client.Bottom)
    return nullptr;
  for (int i = parent.ControlCount() - 1; i >= 0; --i) {
    TControl* c = parent.Controls(i);
    const TRect& r = c->BoundsRect();
    if (!c->Visible() || point.X < r.Left || point.Y < r.Top || point.X >= r.Right || point.Y >= r.Bottom) continue;
    if (c->Perform(WM_NCHITTEST, 0, MakeLParam(point.X - r.Left, point.Y - r.Top)) == HTTRANSPARENT) continue;
    if (!c->IsWindowed()) return c;
    return ControlAtPos(*static_cast<TWinControl*>(c), {point.X - r.Left, point.Y - r.Top});
  }
  return &parent;
}

void MouseDown(TWinControl& top, TMouseButton button, TPoint point, TShiftState shift) {
  SendMouse(top, ButtonMessage(button, 0), point, shift | ButtonShift(button));
}

void MouseMove(TWinControl& top, TPoint point, TShiftState shift) { SendMouse(top, WM_MOUSEMOVE, point, shift); }

void MouseUp(TWinControl& top, TMouseButton button, TPoint point, TShiftState shift) {
  SendMouse(top, ButtonMessage(button, 1), point, shift);
}

void MouseClick(TWinControl& top, TPoint point, TShiftState shift) {
  MouseDown(top, TMouseButton::mbLeft, point, shift);
  MouseUp(top, TMouseButton::mbLeft, point, shift);
}

void MouseDoubleClick(TWinControl& top, TPoint point, TShiftState shift) {
  MouseClick(top, point, shift);
  SendMouse(top, ButtonMessage(TMouseButton::mbLeft, 2), point, shift | ssLeft);
  MouseUp(top, TMouseButton::mbLeft, point, shift);
}

TCursor CurrentCursor() { return currentCursor; }

TPoint CursorPos() { return cursorPos; }

TShiftState KeyboardShiftState() { return keyShift; }

void KeyDown(TWinControl& top, uint16_t key, TShiftState shift) {
  keyShift = shift;
  if (!IsShortCut(top, ShortCut(key, shift))) KeyTarget(top).Perform(WM_KEYDOWN, key, shift);
  keyShift = 0;
}

void KeyUp(TWinControl& top, uint16_t key, TShiftState shift) { KeyTarget(top).Perform(WM_KEYUP, key, shift); }

void TypeChar(TWinControl& top, char ch) { KeyTarget(top).Perform(WM_CHAR, uint8_t(ch)); }

bool DialogChar(TWinControl& top, char ch) {
  TMessage message{CM_DIALOGCHAR, uint8_t(ch), 0, 0};
  return BroadcastToTree(top, message);
}

void PressKey(TWinControl& top, uint16_t key, TShiftState shift) {
  KeyDown(top, key, shift);
  bool printable = key == VK_SPACE || (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z');
  if (printable && (shift & ssAlt) && !(shift & ssCtrl)) DialogChar(top, char(key));
  else if (printable && !(shift & (ssCtrl | ssAlt)))
    TypeChar(top, char(key >= 'A' && key <= 'Z' && !(shift & ssShift) ? key - 'A' + 'a' : key));
  KeyUp(top, key, shift);
}

}  // namespace kuv
