/*
 * Finds the root key's file through the server settings and reads and parses it anew on each
 * ReadRootKey call.
 */
#include "server/common/security/users/root_key.h"

#include "server/common/config/server_settings_path.h"
#include "server/common/security/key_file.h"

namespace kuv {

std::string RootKeyFile() { return ServerSettingsPath("SECURITY", "KEY_FILE", "kuvroot.key"); }

TPublicKey ReadRootKey() {
  TPublicKey key;
  StrToPublicKey(ReadKeyFile(RootKeyFile()), key);
  return key;
}

}  // namespace kuv
