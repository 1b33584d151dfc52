/*
 * Sends the module's message boxes and dialogs to one handler held in an atomic pointer. The hooks
 * look the handler up at each call, so a later installation, even of nil, takes effect without
 * hooking again.
 */
#include "plugins/stdplugin/message_handler.h"

#include <atomic>

#include "server/common/objects/message_boxes.h"

namespace kuv {

namespace {

std::atomic<TMessageHandler> installed_handler{nullptr};

int32_t BoxToHandler(const std::string& text, const std::string& caption, uint32_t flags) {
  return ForwardMessageBox(0, text.c_str(), caption.c_str(), flags);
}

int32_t DialogToHandler(const std::string& text, TMsgDlgType, uint32_t, int32_t) { return ForwardShowMessage(text); }

}  // namespace

TMessageHandler InstallMessageHandler(TMessageHandler proc) {
  // Hooking only once keeps the saved original routines from being replaced by the forwarders.
  if (!MessageBoxHooksInstalled()) InstallMessageBoxHooks(&BoxToHandler, &DialogToHandler);
  installed_handler.store(proc);
  return proc;
}

int32_t ForwardMessageBox(uintptr_t window, const char* text, const char* caption, uint32_t type) {
  TMessageHandler proc = installed_handler.load();
  return proc == nullptr ? 0 : proc(window, text, caption, type);
}

int32_t ForwardShowMessage(const std::string& message) {
  return ForwardMessageBox(0, message.c_str(), nullptr, MB_ICONINFORMATION);
}

}  // namespace kuv
