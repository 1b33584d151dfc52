#include "server/common/config/server_settings_path.h"

#include "platform/config/ini_file.h"
#include "platform/os/program_path.h"
#include "server/common/config/server_settings_file.h"

namespace kuv {

std::string ServerSettingsPath(const std::string& section, const std::string& ident,
                               const std::string& defaultName) {
  TMemIniFile ini(ServerSettingsFile(ProgramFolder()));
  const std::string path = ini.ReadString(section, ident, defaultName);
  return path.empty() ? path : ProgramRelativePath(path);
}

}  // namespace kuv
