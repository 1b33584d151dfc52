#pragma once
// Window messages with the platform's numbers, so that numbers met in the
// system's code mean the same here. A message travels as TMessage through a
// control's message procedure; mouse positions are packed into the second
// parameter as two 16-bit client coordinates, key codes travel in the first.
#include <cstdint>

#include "platform/controls/rect.h"

namespace kuv {

using HWND = uintptr_t;

struct TMessage {
  uint32_t Msg = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
};

constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;       // WParam: WA_INACTIVE or WA_ACTIVE
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_PAINT = 0x000F;         // WParam: a device context to paint on, or 0
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_ERASEBKGND = 0x0014;    // WParam: the device context
constexpr uint32_t WM_CANCELMODE = 0x001F;
// Asked of a top-level window about to be activated by a mouse press (WParam:
// the top-level window, LParam: hit-test code and message); answers an MA_ code.
constexpr uint32_t WM_MOUSEACTIVATE = 0x0021;
constexpr intptr_t MA_ACTIVATE = 1;
constexpr intptr_t MA_ACTIVATEANDEAT = 2;
constexpr intptr_t MA_NOACTIVATE = 3;
constexpr intptr_t MA_NOACTIVATEANDEAT = 4;
// Sent before each mouse message with the client point in LParam: the
// control sets the cursor it wants shown there.
constexpr uint32_t WM_SETCURSOR = 0x0020;
// Moves the focus to the next tab stop of the window (WParam 1: the previous).
constexpr uint32_t WM_NEXTDLGCTL = 0x0028;
// WParam: the device context to paint the frame into (no window DC here).
constexpr uint32_t WM_NCPAINT = 0x0085;
// Sent before WM_ACTIVATE: the caption is to look active (WParam 1) or not.
// The default answers 1 and follows it; a window that answers without
// passing it on keeps its look.
constexpr uint32_t WM_NCACTIVATE = 0x0086;
constexpr uint32_t WM_GETDLGCODE = 0x0087;
// Mouse presses on a window's frame and caption.
constexpr uint32_t WM_NCLBUTTONDOWN = 0x00A1;
constexpr uint32_t WM_NCMBUTTONDBLCLK = 0x00A9;
// Key messages carry the key code in WParam and, since there is no keyboard
// to ask, the shift state in LParam.
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_TIMER = 0x0113;         // WParam: the timer's id
// Scroll requests: the SB_ code in WParam's low word, a thumb position in its high word.
constexpr uint32_t WM_HSCROLL = 0x0114;
constexpr uint32_t WM_VSCROLL = 0x0115;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_CAPTURECHANGED = 0x0215;
// The pointer left the control it was last over.
constexpr uint32_t WM_MOUSELEAVE = 0x02A3;
constexpr uint32_t WM_PRINT = 0x0317;         // WParam: the device context, LParam: PRF_ flags
constexpr uint32_t WM_PRINTCLIENT = 0x0318;   // WParam: the device context
constexpr uint32_t WM_CUT = 0x0300;
constexpr uint32_t WM_COPY = 0x0301;
constexpr uint32_t WM_PASTE = 0x0302;
// Asked of a control under the mouse (LParam: the point); HTTRANSPARENT lets the hit through.
constexpr uint32_t WM_NCHITTEST = 0x0084;
constexpr intptr_t HTTRANSPARENT = -1;
constexpr uint32_t WM_USER = 0x0400;
// Messages of the component library. The application lost activation to
// another program: posted to the thread (no window).
constexpr uint32_t CM_DEACTIVATE = 0xB000 + 1;
// A dialog key (Enter, Escape) the
// focused control left goes to every control of the form until one takes it
// (Result 1), as does a dialog character (an accelerator: WParam the character).
constexpr uint32_t CM_DIALOGKEY = 0xB000 + 5;  // WParam: key, LParam: shift state
constexpr uint32_t CM_DIALOGCHAR = 0xB000 + 6;
// A key down offered to the windows around the focused control, from its
// parent up to its form, before the control sees it (WParam: key, LParam:
// shift state); Result 1 takes it.
constexpr uint32_t CM_CHILDKEY = 0xB000 + 7;
// Sent to a control after its visibility changed (WParam: 1 shown, 0 hidden).
constexpr uint32_t CM_VISIBLECHANGED = 0xB000 + 8;
// Sent to a form before a control of its own takes the focus (LParam: the control).
constexpr uint32_t CM_FOCUSCHANGED = 0xB000 + 9;
// Sent to each child after its parent's font changed.
constexpr uint32_t CM_PARENTFONTCHANGED = 0xB000 + 10;
// The focus entered or left a window holding the focused control (sent by
// the library to the parents around the focus, not by the window system;
// the focused control itself gets WM_SETFOCUS and WM_KILLFOCUS).
constexpr uint32_t CM_ENTER = 0xB01A;
constexpr uint32_t CM_EXIT = 0xB01B;
// The system palette: a window about to be activated may realise its own
// palette; every top window hears that another one changed it (WParam: that window).
constexpr uint32_t WM_QUERYNEWPALETTE = 0x030F;
constexpr uint32_t WM_PALETTECHANGED = 0x0311;

// Scroll request codes.
constexpr uint16_t SB_LINEUP = 0;
constexpr uint16_t SB_LINEDOWN = 1;
constexpr uint16_t SB_PAGEUP = 2;
constexpr uint16_t SB_PAGEDOWN = 3;
constexpr uint16_t SB_THUMBPOSITION = 4;
constexpr uint16_t SB_THUMBTRACK = 5;
constexpr uint16_t SB_TOP = 6;
constexpr uint16_t SB_BOTTOM = 7;
constexpr uint16_t SB_ENDSCROLL = 8;

// Extended window styles.
constexpr uint32_t WS_EX_DLGMODALFRAME = 0x00000001;
constexpr uint32_t WS_EX_TOPMOST = 0x00000008;
constexpr uint32_t WS_EX_TRANSPARENT = 0x00000020;
constexpr uint32_t WS_EX_TOOLWINDOW = 0x00000080;
constexpr uint32_t WS_EX_WINDOWEDGE = 0x00000100;
constexpr uint32_t WS_EX_LAYERED = 0x00080000;
constexpr uint32_t WS_EX_COMPOSITED = 0x02000000;
constexpr uint32_t WS_EX_NOACTIVATE = 0x08000000;

// WM_ACTIVATE states.
constexpr uintptr_t WA_INACTIVE = 0;
constexpr uintptr_t WA_ACTIVE = 1;

// What WM_PRINT paints.
constexpr intptr_t PRF_CHECKVISIBLE = 0x01;
constexpr intptr_t PRF_NONCLIENT = 0x02;
constexpr intptr_t PRF_CLIENT = 0x04;
constexpr intptr_t PRF_ERASEBKGND = 0x08;
constexpr intptr_t PRF_CHILDREN = 0x10;

// Answers of WM_GETDLGCODE.
constexpr intptr_t DLGC_WANTARROWS = 0x0001;
constexpr intptr_t DLGC_WANTTAB = 0x0002;
constexpr intptr_t DLGC_WANTALLKEYS = 0x0004;
constexpr intptr_t DLGC_WANTCHARS = 0x0080;

// Mouse-message key flags (WParam).
constexpr uintptr_t MK_LBUTTON = 0x0001;
constexpr uintptr_t MK_RBUTTON = 0x0002;
constexpr uintptr_t MK_SHIFT = 0x0004;
constexpr uintptr_t MK_CONTROL = 0x0008;
constexpr uintptr_t MK_MBUTTON = 0x0010;

// Virtual key codes.
constexpr uint16_t VK_BACK = 0x08;
constexpr uint16_t VK_TAB = 0x09;
constexpr uint16_t VK_RETURN = 0x0D;
constexpr uint16_t VK_SHIFT = 0x10;
constexpr uint16_t VK_CONTROL = 0x11;
constexpr uint16_t VK_ESCAPE = 0x1B;
constexpr uint16_t VK_SPACE = 0x20;
constexpr uint16_t VK_PRIOR = 0x21;
constexpr uint16_t VK_NEXT = 0x22;
constexpr uint16_t VK_END = 0x23;
constexpr uint16_t VK_HOME = 0x24;
constexpr uint16_t VK_LEFT = 0x25;
constexpr uint16_t VK_UP = 0x26;
constexpr uint16_t VK_RIGHT = 0x27;
constexpr uint16_t VK_DOWN = 0x28;
constexpr uint16_t VK_INSERT = 0x2D;
constexpr uint16_t VK_DELETE = 0x2E;
constexpr uint16_t VK_F2 = 0x71;
constexpr uint16_t VK_F3 = 0x72;

enum class TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

// Shift state as a set of flags.
using TShiftState = uint8_t;
constexpr TShiftState ssShift = 1;
constexpr TShiftState ssAlt = 2;
constexpr TShiftState ssCtrl = 4;
constexpr TShiftState ssLeft = 8;
constexpr TShiftState ssRight = 16;
constexpr TShiftState ssMiddle = 32;
constexpr TShiftState ssDouble = 64;

// The mouse-message key flags and the shift states they stand for.
constexpr struct {
  uintptr_t Key;
  TShiftState Shift;
} kMouseKeyShifts[] = {{MK_SHIFT, ssShift}, {MK_CONTROL, ssCtrl}, {MK_LBUTTON, ssLeft}, {MK_RBUTTON, ssRight},
                       {MK_MBUTTON, ssMiddle}};

constexpr TShiftState ShiftFromMouseKeys(uintptr_t keys) {
  TShiftState shift = 0;
  for (const auto& pair : kMouseKeyShifts)
    if (keys & pair.Key) shift |= pair.Shift;
  return shift;
}

constexpr uintptr_t MouseKeysFromShift(TShiftState shift) {
  uintptr_t keys = 0;
  for (const auto& pair : kMouseKeyShifts)
    if (shift & pair.Shift) keys |= pair.Key;
  return keys;
}

constexpr intptr_t MakeLParam(int32_t low, int32_t high) {
  return intptr_t(uint32_t(uint16_t(low)) | (uint32_t(uint16_t(high)) << 16));
}
// The point packed in a mouse message's LParam (signed 16-bit coordinates).
constexpr TPoint PointFromLParam(intptr_t lparam) {
  return {int16_t(uint16_t(lparam & 0xFFFF)), int16_t(uint16_t((lparam >> 16) & 0xFFFF))};
}

}  // namespace kuv
