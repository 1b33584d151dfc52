#pragma once
// What the operator's commands (serve, user, group) need in the program's
// folder before they touch the database: the system tables' definitions
// (schema/) and the interface library whose transactions keep the logins,
// the report catalogue and the schedules (quillomar.kuv). Without them the
// first statement would fail with a database text that names neither.

namespace kuv {

// Raises a text that names the missing folder or file and where it comes from.
void CheckServerFolder();

}  // namespace kuv
