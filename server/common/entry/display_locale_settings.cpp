#include "server/common/entry/display_locale_settings.h"

#include "platform/config/ini_file.h"
#include "platform/core/exception.h"
#include "platform/os/program_path.h"
#include "platform/text/cp1252.h"
#include "server/common/config/server_settings_file.h"

namespace kuv {

TNumberSeparators ReadDisplayLocale(TCustomIniFile& ini) {
  const std::string name = ini.ReadString("SERVER", "LOCALE", kDefaultDisplayLocale);
  std::optional<TNumberSeparators> separators = LocaleSeparators(name);
  if (!separators) throw Exception(std::string("Valor inválido em [SERVER] LOCALE: "_w) + name);
  return *separators;
}

void LoadDisplayLocale() {
  TMemIniFile ini(ServerSettingsFile(ProgramFolder()));
  SetHostDisplaySeparators(ReadDisplayLocale(ini));
}

}  // namespace kuv
