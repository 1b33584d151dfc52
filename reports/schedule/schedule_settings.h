#pragma once
// The scheduler's settings, section [REPORTS] of kuvserver.ini:
//
// | key                     | default    | use                                         |
// |-------------------------|------------|---------------------------------------------|
// | SCHEDULE_USER           | "SYSTEM"   | the user the scheduler logs in as           |
// | SCHEDULE_PASSWORD_FILE  | (none)     | file holding that user's password (0600)    |
// | DELIVERY_ROOT           | "EReports" | folder that file deliveries stay inside     |
// | SCHEDULE_STALE          | 120        | minutes after which a started schedule that |
// |                         |            | no run holds is taken again (at least 1)    |
//
// Relative files lie beside the program. Without a password file the
// scheduler uses the password such installations were made with; operators
// change it when they make the scheduler's user.
#include <string>

#include "platform/config/custom_ini_file.h"

namespace kuv::Reports {

struct TScheduleSettings {
  std::string User = "SYSTEM";
  std::string PasswordFile;
  std::string DeliveryRoot;
  int32_t StaleMinutes = 120;
};

TScheduleSettings ReadScheduleSettings(TCustomIniFile& ini);
// From the server's settings file.
TScheduleSettings LoadScheduleSettings();

// The password the file holds (refused unless only its owner may read it),
// or the built-in one when no file is set. Never logged.
std::string SchedulePassword(const TScheduleSettings& settings);

}  // namespace kuv::Reports
