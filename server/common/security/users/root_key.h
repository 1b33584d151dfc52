#pragma once
// The root key pair of the server's security store: the file that
// "[SECURITY] KEY_FILE" of kuvserver.ini names (relative names beside the
// program; "kuvroot.key" by default), private to its owner (mode 0600).
// A user list in the server takes its root key from here.
#include <string>

#include "server/common/security/elgamal.h"

namespace kuv {

inline constexpr unsigned kRootKeyBits = 1024;

std::string RootKeyFile();
// p, g, y and x of the file; raises when it is missing or others may read it.
TPublicKey ReadRootKey();

}  // namespace kuv
