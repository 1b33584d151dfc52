#pragma once
// Who may read a stored scheduler result: a user its recipients name (a
// "0" recipient whose user is the caller, a "1" recipient whose group
// path ends in the caller's group, ignoring letter case, a "2" recipient
// equal to the caller's name), the user who started the schedule, and
// administrators. Everyone else is told the result does not exist.
#include <string>
#include <vector>

#include "reports/schedule/recipient_groups.h"
#include "reports/schedule/schedule_caller.h"

namespace kuv::Reports {

bool MayReadScheduledResult(const TScheduleCaller& caller, const std::vector<TRecipient>& recipients,
                            const std::string& initiator);

}  // namespace kuv::Reports
