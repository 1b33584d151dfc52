#pragma once
// Get-message hooks of a thread: each sees every message that the thread's
// pump is about to deliver (posted messages, timer messages and the user's
// mouse and key input), newest hook first, and may change it; a message a
// hook turns into WM_NULL is not delivered.
#include <cstdint>
#include <functional>

#include "platform/controls/messages.h"

namespace kuv {

constexpr uint32_t WM_NULL = 0x0000;

// A message with the window it goes to (0: the thread itself), laid out
// as the platform's message record; documents hand it on as it is.
struct TMsg {
  HWND Window = 0;
  uint32_t Message = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
  uint32_t Time = 0;
  TPoint Point{};
};

using TGetMessageHook = std::function<void(TMsg&)>;
using HHOOK = uintptr_t;

// Installs hook for the calling thread; answers its handle (never 0).
HHOOK SetGetMessageHook(TGetMessageHook hook);
// Answers false for a handle that is not installed on this thread.
bool UnhookGetMessageHook(HHOOK hook);
// Runs the thread's hooks over msg; answers whether it is still to be delivered.
bool CallGetMessageHooks(TMsg& msg);

}  // namespace kuv
