/*
 * Reads the [MAIL] section of the server's settings file afresh on each call, leaving CaFile at
 * its default when CA_FILE is absent or empty.
 */
#include "host/mail/mail_settings.h"

#include <algorithm>

#include "platform/config/ini_file.h"
#include "platform/os/program_path.h"
#include "server/common/config/server_settings_file.h"

namespace kuv {

TMailSettings LoadMailSettings() {
  TMemIniFile ini(ServerSettingsFile(ProgramFolder()));
  TMailSettings settings;
  const std::string caFile = ini.ReadString("MAIL", "CA_FILE", "");
  if (!caFile.empty()) settings.CaFile = ProgramRelativePath(caFile);
  // At least 1: with 0, no message would pass the sender's N_ERROS < MAX_ERRORS test for
  // requeuing.
  settings.MaxErrors = std::max<int32_t>(1, ini.ReadInteger("MAIL", "MAX_ERRORS", TMailSettings::kDefaultMaxErrors));
  return settings;
}

}  // namespace kuv
