#pragma once
// Calls made on a caller's behalf: a method that calls another by a name
// (or a script, or a definition) that came from its caller has that call
// checked exactly as if the caller had made it from outside: the session's
// user and group, the internal-only transactions, the security store's read
// rules and each method's group rule. The calls a method makes of its own
// accord, by a name fixed in code, stay unchecked.
//
// The host offers the check on the calling thread's server context, by
// interface query: the calls body makes in process are checked; the calls
// those calls make in turn are theirs, and are not.
#include <array>
#include <functional>

#include "platform/core/interface.h"

namespace kuv {

struct IkuvCallerCalls : IInterface {
  static constexpr TGUID IID{0x7C41D2A8, 0x1E93, 0x4B6F, {0xA2, 0x5D, 0x38, 0xC9, 0x04, 0x6E, 0xB1, 0x7F}};
  virtual void CallForCaller(const std::function<void()>& body) = 0;
};

// Runs body so that the calls it makes in process are checked as the
// caller's own. Outside a server its calls leave the process and are
// checked where they arrive; a host that cannot check them raises
// "The host checks no calls made on a caller's behalf" before body runs.
void CallForCaller(const std::function<void()>& body);

// The methods that call another by a name from their input, in the form a
// caller names them: each runs those calls through CallForCaller.
inline constexpr std::array kCallerNamedCallMethods = {
    "kuvsystem.EXTENSIONS.EXECUTE",        // TRANSACTION and its extensions' transactions
    "kuvsystem.DIRECT.PassThrough",        // the methods the "#call"s of SCRIPT name
    "kuvreports.reports.process",          // every call of the report or cube its input names or holds
    "kuvreports.reports.processschedule",  // every call of the reports the schedule rows name
};

}  // namespace kuv
