/*
 * Turns the [LOG] MAX_SIZE text into the file limit of the process's logs. LoadLogSettings starts
 * from the settings in force and sets them only after ReadLogSettings returns, so a refused value
 * changes nothing.
 */
#include "host/log_settings.h"

#include <charconv>

#include "platform/config/ini_file.h"
#include "platform/core/exception.h"
#include "platform/os/program_path.h"
#include "platform/text/cp1252.h"
#include "server/common/config/server_settings_file.h"

namespace kuv {

TLogSettings ReadLogSettings(TCustomIniFile& ini, TLogSettings settings) {
  const std::string text = ini.ReadString("LOG", "MAX_SIZE", "");
  settings.MaxFileSize = kDefaultLogMaxSize;
  if (text.empty()) return settings;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, settings.MaxFileSize);
  // from_chars stops at the first non-digit: "64MB" yields 64 without an error and is refused only
  // because stop falls short of end.
  if (error != std::errc() || stop != end || settings.MaxFileSize < 0)
    throw Exception(std::string("Valor inválido em [LOG] MAX_SIZE: "_w) + text);
  return settings;
}

void LoadLogSettings() {
  TMemIniFile ini(ServerSettingsFile(ProgramFolder()));
  SetLogSettings(ReadLogSettings(ini, GetLogSettings()));
}

}  // namespace kuv
