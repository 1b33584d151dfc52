#pragma once
// Methods of the host itself, run in C++ where no script can do the work
// ("QUILLOMAR!MAIL.EMAIL.TOEMAIL"), and the transactions that only other
// methods may call: "KUVSYSTEM.MESSENGER.GetConfig" answers the mail
// accounts' passwords, so a top-level caller is refused. The rights checks
// of calls from outside start here.
#include <string>
#include <string_view>

#include "host/host_output.h"
#include "host/host_request.h"

namespace kuv {

using THostMethod = IntfPtr<THostOutput> (*)(THostRequest& request);

// The host's method of that name (ignoring case); null when there is none.
THostMethod FindHostMethod(const std::string& method);
// True when method is name, or name behind a library's ("quillomar.name"),
// ignoring case.
bool IsMethodNamed(std::string_view method, std::string_view name);
// Raises "Acesso negado: METHOD só pode ser chamado por outro método" for a
// request checked as its caller's (from outside, or made on a caller's
// behalf: caller_calls.h) to an internal transaction, and refuses
// the security storage's calls the caller may not make
// (security_storage_access.h).
void CheckTopLevelAccess(const THostRequest& request);
// Leaves out of a request's answer what its caller may not see.
void HideFromTopLevel(const THostRequest& request, THostOutput& output);
// After a request checked as its caller's that removed a user's record or
// rewrote it (her password or group): her sessions end at once, here and,
// through the revocations table, in the other hosts of the installation.
// The caller's own session goes on.
void EndSessionsOfChangedUsers(const THostRequest& request);

}  // namespace kuv
