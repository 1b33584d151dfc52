#pragma once
// `kuvhost --server HOST:PORT --user NAME [--password-file FILE] call ...`:
// kuvhost as a client of a served kuvhost. It logs in as the user through
// the client framework (the password from the file, which must be the
// user's alone, or the first line of standard input; never from the
// command line), makes the call in that session, logs out at exit and
// hands back the answer's rows, so that the server checks the call as it
// checks any client's.
#include <string>

#include "host/host_calls.h"
#include "host/script/script_rows.h"

namespace kuv {

struct TRemoteLogin {
  std::string Address;       // HOST:PORT of the served kuvhost
  std::string User;          // the user of the server's store to log in as
  std::string PasswordFile;  // empty: the first line of standard input
};

// The answer of one call to the served kuvhost, made as login's user.
// Raises the login's or the call's error text.
TScriptRows CallServedHost(const TRemoteLogin& login, const std::string& method, const THostValues& params);

}  // namespace kuv
