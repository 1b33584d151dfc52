#pragma once
// Methods of the host itself, run in C++ where no script can do the work
// ("QUILLOMAR!MAIL.EMAIL.TOEMAIL"), and the transactions that only other
// methods may call: "KUVSYSTEM.MESSENGER.GetConfig" answers the mail
// accounts' passwords, so a top-level caller is refused.
#include <string>

#include "host/host_output.h"
#include "host/host_request.h"

namespace kuv {

using THostMethod = IntfPtr<THostOutput> (*)(THostRequest& request);

// The host's method of that name (ignoring case); null when there is none.
THostMethod FindHostMethod(const std::string& method);
// Raises "Acesso negado: METHOD só pode ser chamado por outro método" for a
// request from outside (not nested) to an internal transaction.
void CheckTopLevelAccess(const THostRequest& request);

}  // namespace kuv
