#pragma once
// The logins of `kuvhost serve`: against the host's security store
// (user_login.h), as THostLogin routines.
#include "host/host_server.h"

namespace kuv {

THostLogin StoreLogins();

}  // namespace kuv
