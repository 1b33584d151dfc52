#pragma once
// Headless input: what a user's mouse and keyboard would send to a tree of
// controls, given at points of the top window's client area. The mouse goes
// to the control holding the capture, else to the deepest visible control
// under the point (none when that one is disabled); the control the pointer
// was over before gets WM_MOUSELEAVE when it is no longer under the point
// (a point outside the top window leaves them all); the cursor becomes that
// control's once WM_SETCURSOR let it choose. Keys go to the focused window, else to the top one; a tab that
// no control takes moves the focus along the tab order. Mouse and key
// messages pass the thread's get-message hooks first. A press on a shown
// top-level window that is not active activates it unless it answers
// WM_MOUSEACTIVATE with MA_NOACTIVATE (the ...ANDEAT answers drop the press).
#include "platform/controls/win_control.h"

namespace kuv {

// The deepest visible control under point (parent's client coordinates)
// that does not let hits through (WM_NCHITTEST answering HTTRANSPARENT),
// the parent itself when no child is there, nullptr outside the parent.
TControl* ControlAtPos(TWinControl& parent, TPoint point);

void MouseDown(TWinControl& top, TMouseButton button, TPoint point, TShiftState shift = 0);
void MouseMove(TWinControl& top, TPoint point, TShiftState shift = 0);
void MouseUp(TWinControl& top, TMouseButton button, TPoint point, TShiftState shift = 0);
// Press and release.
void MouseClick(TWinControl& top, TPoint point, TShiftState shift = 0);
// Press, release, double click, release: what the platform sends.
void MouseDoubleClick(TWinControl& top, TPoint point, TShiftState shift = 0);
// The cursor the last mouse event showed.
TCursor CurrentCursor();
// Where the last mouse event was, on the screen.
TPoint CursorPos();
// The shift keys held while a key goes down (0 outside a key event).
TShiftState KeyboardShiftState();

void KeyDown(TWinControl& top, uint16_t key, TShiftState shift = 0);
void KeyUp(TWinControl& top, uint16_t key, TShiftState shift = 0);
// A character as typed (WM_CHAR).
void TypeChar(TWinControl& top, char ch);
// An accelerator (Alt and the character) offered to every control of the
// tree until one takes it; answers whether one did.
bool DialogChar(TWinControl& top, char ch);
// Down and up; a printable key also types its character (with Alt alone it
// is a dialog character). A key down that is a shortcut of an action list
// on the form runs the action and goes no further.
void PressKey(TWinControl& top, uint16_t key, TShiftState shift = 0);

}  // namespace kuv
