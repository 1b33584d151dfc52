#pragma once
// Who may read a stored scheduler result: a user its recipients name (a
// "0" recipient whose user is the caller, a "1" recipient whose group
// path ends in the caller's group, ignoring letter case, a "2" recipient
// equal to the caller's name), the user who started the schedule, and
// administrators. Everyone else is told the result does not exist.
#include <string>
#include <vector>

#include "reports/schedule/recipient_groups.h"

namespace kuv::Reports {

struct TScheduleCaller {
  std::string User;
  std::string Group;  // the group's name, the last element of its path
};

bool MayReadScheduledResult(const TScheduleCaller& caller, const std::vector<TRecipient>& recipients,
                            const std::string& initiator);

// Raises "Acesso negado: reports.processschedule" unless the caller is the
// scheduler's user or an administrator.
void CheckScheduleCaller(const TScheduleCaller& caller, const std::string& scheduleUser);

}  // namespace kuv::Reports
