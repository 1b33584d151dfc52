#include "platform/controls/input_events.h"

#include <algorithm>

#include "platform/controls/action_list.h"
#include "platform/controls/get_message_hook.h"
#include "platform/controls/top_level_windows.h"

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

// The window a message to control goes to: its own or its parent's.
HWND WindowOf(TControl& control) {
  for (TControl* c = &control; c; c = c->Parent())
    if (c->IsWindowed()) return static_cast<TWinControl*>(c)->Handle();
  return 0;
}

bool IsButtonDown(uint32_t msg) {
  return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN || msg == WM_LBUTTONDBLCLK ||
         msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
}

// A press on a shown top-level window that is not active asks it whether to
// activate; answers false when it asked for the press to be eaten.
bool MouseActivate(TWinControl& top) {
  std::vector<TWinControl*> shown = TopLevelWindows();
  if (GetActiveWindow() == &top || std::find(shown.begin(), shown.end(), &top) == shown.end()) return true;
  intptr_t answer = top.Perform(WM_MOUSEACTIVATE, top.Handle(), 0);
  if (answer != MA_NOACTIVATE && answer != MA_NOACTIVATEANDEAT) SetActiveWindow(&top);
  return answer != MA_ACTIVATEANDEAT && answer != MA_NOACTIVATEANDEAT;
}

// Sends a mouse message to the control that gets the mouse at point, once
// the thread's get-message hooks let it through.
// An open pop-up (a list, a menu, a drop-down: WS_EX_NOACTIVATE) above top
// under the screen point: the pointer is on it, so it takes the mouse.
TWinControl* PopupAbove(TWinControl& top, TPoint screen) {
  if (GetCaptureControl()) return nullptr;
  TWinControl* above = WindowFromPoint(screen);
  if (!above || above == &top || !(above->ExStyle() & WS_EX_NOACTIVATE)) return nullptr;
  const std::vector<TWinControl*> shown = TopLevelWindows();
  const auto topAt = std::find(shown.begin(), shown.end(), &top);
  return topAt == shown.end() || std::find(topAt, shown.end(), above) != shown.end() ? above : nullptr;
}

void SendMouse(TWinControl& top, uint32_t msg, TPoint point, TShiftState shift) {
  if (TWinControl* popup = PopupAbove(top, top.ClientToScreen(point)))
    return SendMouse(*popup, msg, popup->ScreenToClient(top.ClientToScreen(point)), shift);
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
  TMsg message{WindowOf(*target), msg, MouseKeysFromShift(shift), MakeLParam(local.X, local.Y)};
  if (!CallGetMessageHooks(message)) return;
  if (IsButtonDown(msg) && !MouseActivate(top)) return;
  target->Perform(msg, message.WParam, message.LParam);
}

TWinControl& KeyTarget(TWinControl& top) {
  TWinControl* focused = top.FocusedControl();
  return focused ? *focused : top;
}

// Runs a key message to the key target through the thread's get-message hooks.
bool PassesHooks(TWinControl& top, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  TMsg message{KeyTarget(top).Handle(), msg, wparam, lparam};
  return CallGetMessageHooks(message);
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
  if (!PassesHooks(top, WM_KEYDOWN, key, shift)) return;
  keyShift = shift;
  if (!IsShortCut(top, ShortCut(key, shift))) KeyTarget(top).Perform(WM_KEYDOWN, key, shift);
  keyShift = 0;
}

void KeyUp(TWinControl& top, uint16_t key, TShiftState shift) {
  if (PassesHooks(top, WM_KEYUP, key, shift)) KeyTarget(top).Perform(WM_KEYUP, key, shift);
}

void TypeChar(TWinControl& top, char ch) {
  if (PassesHooks(top, WM_CHAR, uint8_t(ch), 0)) KeyTarget(top).Perform(WM_CHAR, uint8_t(ch));
}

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
