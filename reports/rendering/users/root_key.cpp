/*
 * Finds the root key's file through the server settings and parses its text into a public key.
 */
#include "reports/rendering/users/root_key.h"

#include "platform/config/ini_file.h"
#include "platform/os/program_path.h"
#include "server/common/config/server_settings_file.h"
#include "server/common/security/key_file.h"

namespace kuv {

std::string RootKeyFile() {
  const std::string folder = ProgramFolder();
  TMemIniFile ini(ServerSettingsFile(folder));
  std::string path = ini.ReadString("SECURITY", "KEY_FILE", "kuvroot.key");
  // The parts are joined without a separator, so ProgramFolder() must end in one.
  return path.starts_with('/') ? path : folder + path;
}

TPublicKey ReadRootKey() {
  TPublicKey key;
  StrToPublicKey(ReadKeyFile(RootKeyFile()), key);
  return key;
}

}  // namespace kuv
