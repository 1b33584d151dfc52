#pragma once
// Window handles and the message queues of the threads that own windows. A
// control tree belongs to the thread that made its windows: messages posted
// to a window, from any thread, wait in that thread's queue until it
// processes its messages; timers fire there on the window clock; both pass
// the thread's get-message hooks first; the same round paints the invalid
// windows of the thread's top windows.
#include <cstdint>
#include <memory>

#include "platform/controls/messages.h"

namespace kuv {

class TWinControl;
class TMainThreadQueue;

// The calling thread's message queue, made on first use.
std::shared_ptr<TMainThreadQueue> ThreadMessageQueue();

// A new handle for control, owned by the calling thread; and its end.
HWND RegisterWindow(TWinControl* control);
void UnregisterWindow(HWND handle);
// The control of a handle, nullptr when it has gone.
TWinControl* FindControl(HWND handle);

// On the owner thread the message goes straight to the window; from another
// thread it waits until the owner processes its messages. 0 for no window.
intptr_t SendMessage(HWND handle, uint32_t msg, uintptr_t wparam, intptr_t lparam);
// Queues the message for the owner thread; false when there is no such window.
bool PostMessage(HWND handle, uint32_t msg, uintptr_t wparam, intptr_t lparam);

// A timer of the calling thread sending WM_TIMER (WParam id) every elapse
// milliseconds of the window clock; setting an existing id restarts it.
bool SetTimer(HWND handle, uintptr_t id, uint32_t elapse);
bool KillTimer(HWND handle, uintptr_t id);

// When the calling thread's next timer is due on the window clock; false without timers.
bool NextTimerDue(uint64_t& due);

// One round of the calling thread's pump: the posted messages, then each
// due timer once, then the paint of invalid windows. Answers whether any
// message or timer ran.
bool ProcessMessages();

}  // namespace kuv
