/*
 * Runs a member's body under a catch-all and turns the outcome into a result code, with the
 * failure text kept per thread.
 */
#include "reports/rendering/cube/automation_call.h"

#include <exception>

#include "platform/core/exception.h"

namespace kuv::Reports {
namespace {

thread_local std::string tLastError;

}  // namespace

HRESULT AutomationCall(const std::function<void()>& body) {
  try {
    body();
    // Success leaves the slot untouched, so the code, not the text, tells whether this call
    // failed.
    return kSucceeded;
  } catch (const std::exception& error) {
    tLastError = error.what();
  } catch (...) {
    tLastError = "Unknown error";
  }
  return kMemberFailed;
}

const std::string& LastAutomationError() { return tLastError; }

void RaiseNotImplemented() { throw Exception("Not implemented"); }

HRESULT NotImplemented() { return AutomationCall(RaiseNotImplemented); }

}  // namespace kuv::Reports
