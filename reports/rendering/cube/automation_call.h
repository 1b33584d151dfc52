#pragma once
// How the recordset automation objects answer: every member returns a
// result code. An exception inside a member becomes a failure code, and its
// message waits in the calling thread's error slot (the error description
// an automation client asks for); nothing is raised across the interface.
#include <cstdint>
#include <functional>
#include <string>

namespace kuv::Reports {

using HRESULT = int32_t;
inline constexpr HRESULT kSucceeded = 0;
// The failure code of a member that raised.
inline constexpr HRESULT kMemberFailed = static_cast<HRESULT>(0x80004005);

// Runs body; answers kSucceeded, or kMemberFailed with the exception's
// message in the thread's error slot.
HRESULT AutomationCall(const std::function<void()>& body);
// The message of this thread's last failed member (empty when none failed).
const std::string& LastAutomationError();
// "Not implemented" as a failure of the member.
HRESULT NotImplemented();
[[noreturn]] void RaiseNotImplemented();

}  // namespace kuv::Reports
