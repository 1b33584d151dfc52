#pragma once
// The scheduler's methods:
//
// "reports.processschedule" (no inputs, no outputs) runs the due report
// schedules. Only the scheduler's user ([REPORTS] SCHEDULE_USER) and
// administrators may call it; the reports run with the caller's identity.
//
// "reports.getscheduled" (ID, SCHEDULE_ID) answers a stored result as the
// stream "data" with its "report_format", to a caller its recipients name,
// to the user who started the schedule, or to an administrator; anyone
// else, like a missing result, gets "Resultado não encontrado".
namespace kuv::Reports {

void StartScheduleMethods();

}  // namespace kuv::Reports
