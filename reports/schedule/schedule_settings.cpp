/*
 * Fills the scheduler's settings from an ini, replacing what is absent, empty or too small.
 * LoadScheduleSettings opens the server's file and hands it to ReadScheduleSettings, which accepts
 * an ini from elsewhere too. The password is not part of the struct: SchedulePassword looks it up
 * on each call.
 */
#include "reports/schedule/schedule_settings.h"

#include <algorithm>

#include "platform/config/ini_file.h"
#include "server/common/security/password_file.h"
#include "platform/os/program_path.h"
#include "server/common/config/server_settings_file.h"

namespace kuv::Reports {
namespace {

constexpr const char* kSection = "REPORTS";
// The password scheduler users were made with before the setting existed.
constexpr const char* kDefaultPassword = "PLOVAR";

// Empty stays empty, because SchedulePassword takes an empty PasswordFile to mean that none is
// set.
std::string BesideProgram(const std::string& path) { return path.empty() ? path : ProgramRelativePath(path); }

}  // namespace

TScheduleSettings ReadScheduleSettings(TCustomIniFile& ini) {
  TScheduleSettings settings;
  settings.User = ini.ReadString(kSection, "SCHEDULE_USER", settings.User);
  // The default passed above serves an absent key; this serves an empty value.
  if (settings.User.empty()) settings.User = TScheduleSettings().User;
  settings.PasswordFile = BesideProgram(ini.ReadString(kSection, "SCHEDULE_PASSWORD_FILE", ""));
  std::string root = ini.ReadString(kSection, "DELIVERY_ROOT", "");
  settings.DeliveryRoot = BesideProgram(root.empty() ? std::string("EReports") : root);
  // 0 or a negative number becomes 1.
  settings.StaleMinutes = std::max<int32_t>(1, ini.ReadInteger(kSection, "SCHEDULE_STALE", settings.StaleMinutes));
  return settings;
}

TScheduleSettings LoadScheduleSettings() {
  TMemIniFile ini(ServerSettingsFile(ProgramFolder()));
  return ReadScheduleSettings(ini);
}

std::string SchedulePassword(const TScheduleSettings& settings) {
  return settings.PasswordFile.empty() ? std::string(kDefaultPassword) : ReadPasswordFile(settings.PasswordFile);
}

}  // namespace kuv::Reports
