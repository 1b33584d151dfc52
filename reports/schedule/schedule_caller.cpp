/*
 * Decides who may run schedules, from the caller's user and group names; the check raises where
 * the plain question answers false.
 */
#include "reports/schedule/schedule_caller.h"

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "server/common/security/admin_group.h"

namespace kuv::Reports {

bool IsAdministrator(const TScheduleCaller& caller) { return IsAdminGroup(caller.Group); }

bool MayRunSchedules(const TScheduleCaller& caller, const std::string& scheduleUser) {
  // The user is tested first, so an empty name cannot match an empty scheduleUser.
  return !caller.User.empty() && (SameTextAscii(caller.User, scheduleUser) || IsAdministrator(caller));
}

void CheckScheduleCaller(const TScheduleCaller& caller, const std::string& scheduleUser, const std::string& method) {
  if (!MayRunSchedules(caller, scheduleUser)) throw Exception("Acesso negado: " + method);
}

}  // namespace kuv::Reports
