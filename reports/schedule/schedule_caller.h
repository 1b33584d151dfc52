#pragma once
// Who may run the schedulers (the report scheduler, the viewlet refresh)
// and make calls as another user for them: the scheduler's user
// ([REPORTS] SCHEDULE_USER, ignoring case) and administrators (IsAdminGroup). A caller without a user is no one.
#include <string>

namespace kuv::Reports {

struct TScheduleCaller {
  std::string User;
  std::string Group;  // the group's name, the last element of its path
};

bool IsAdministrator(const TScheduleCaller& caller);
bool MayRunSchedules(const TScheduleCaller& caller, const std::string& scheduleUser);
// Raises "Acesso negado: <method>" unless the caller may run schedules.
void CheckScheduleCaller(const TScheduleCaller& caller, const std::string& scheduleUser, const std::string& method);

}  // namespace kuv::Reports
