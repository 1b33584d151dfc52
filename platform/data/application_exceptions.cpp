/*
 * Keeps one handler for the whole process in an atomic slot, which one function swaps and the
 * other reads.
 */
#include "platform/data/application_exceptions.h"

#include <atomic>

namespace kuv {

namespace {
std::atomic<TApplicationExceptionHandler>& HandlerSlot() {
  static std::atomic<TApplicationExceptionHandler> slot{nullptr};
  return slot;
}
}  // namespace

TApplicationExceptionHandler SetApplicationExceptionHandler(TApplicationExceptionHandler handler) {
  return HandlerSlot().exchange(handler);
}

void ApplicationHandleException(std::exception_ptr error) {
  // Loaded once, so the handler tested is the one called, even if another thread swaps it
  // meanwhile.
  TApplicationExceptionHandler handler = HandlerSlot().load();
  if (!handler) std::rethrow_exception(error);
  handler(error);
}

}  // namespace kuv
