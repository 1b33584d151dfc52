#include "host/mail/mail_settings.h"

#include "platform/config/ini_file.h"
#include "platform/os/program_path.h"
#include "server/common/config/server_settings_file.h"

namespace kuv {

TMailSettings LoadMailSettings() {
  TMemIniFile ini(ServerSettingsFile(ProgramFolder()));
  TMailSettings settings;
  const std::string caFile = ini.ReadString("MAIL", "CA_FILE", "");
  if (!caFile.empty()) settings.CaFile = ProgramRelativePath(caFile);
  return settings;
}

}  // namespace kuv
