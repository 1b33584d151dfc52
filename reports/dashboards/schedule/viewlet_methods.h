#pragma once
// "ViewLets.ProcessSchedule" (no inputs, no outputs): refreshes the due
// viewlets of the users' stored portal pages (viewlet_schedule.h). Only the
// scheduler's user ([REPORTS] SCHEDULE_USER) and administrators may call it.
namespace kuv::Reports {

void StartViewletMethods();

}  // namespace kuv::Reports
