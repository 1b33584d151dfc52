#pragma once
// The plug-in's message boxes go to the loading program: once a handler is
// installed, the module's message-box and message-dialog routine slots
// forward to it. Other modules keep their own routines.
#include <cstdint>
#include <string>

#include "plugins/stdplugin/security_provider.h"

namespace kuv {

// Stores handler (nil: message boxes answer 0 and show nothing); the slots
// are hooked on the first call only. Answers handler.
TMessageHandler InstallMessageHandler(TMessageHandler handler);

// The handler's answer, or 0 without one.
int32_t ForwardMessageBox(uintptr_t window, const char* text, const char* caption, uint32_t type);
// A plain message: (0, message, nil, information icon).
int32_t ForwardShowMessage(const std::string& message);

inline constexpr uint32_t MB_ICONINFORMATION = 0x40;

}  // namespace kuv
