#pragma once
// Who used the server, what the transactions changed, which tasks and
// sessions run: the workstation access file beside the host, and the rest
// asked of the host's services, whose rowsets go back unchanged.
#include "server/common/entry/host_interfaces.h"

namespace kuv {

// "USERS.AccessQuery": [lastaccess] of workstations.inf in file order, the
// first input value (by position) picking one workstation by its exact name;
// answers by position 0 last access, 1 access count, 2 workstation.
void UsersAccessQuery(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
// "USERS.LogAccess": logs out on LOGOUT; answers the context text at position 0.
void UsersLogAccess(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void UsersTransLogQuery(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void UsersTransLogBlame(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void TasksList(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void TasksCancel(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void SessionsList(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void SessionsCancel(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
// "NOTIFY.WaitFor" and "NOTIFY.SendMsg": registered, and return at once.
void NotifyNothing(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);

}  // namespace kuv
