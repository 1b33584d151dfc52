#pragma once
// One run of the report scheduler: the due schedules one after the other,
// each rendered once per recipient group (one data filter per group) and
// delivered by e-mail, into a file, or stored for its recipients.
//
// Runs of one installation exclude each other across processes through the
// named mutex "KUV_REPORT_SCHEDULE_LOCK:" + its program folder
// (ScheduleLockName): a run that does not get it within 500 ms
// returns having done nothing. A schedule the host does not start (or whose
// start fails) is left alone. A failing group (or a bad schedule row) calls
// "erro" once and ends that schedule; the run goes on with the next.
// Failures outside a schedule's groups (the scheduler's login, the security
// store) end the run; the scheduler logs in once some schedule is due and
// before it starts any, so a failed login leaves every schedule due. A
// schedule left started by a run that died is taken again at once when a
// run of this installation started it, else once it is older than the
// settings' stale minutes, the mails that run queued and had not
// sent withdrawn (each queued mail carries its schedule and the run's start),
// and the retake logged. A schedule's start takes effect before its reports
// render; each group's deliveries take effect together with the state call
// that follows them ("suspender", or "finalizar" after the last group). A
// user recipient (by path or by name) is rendered with her own group's
// filter; a path naming another group is refused for that row and logged,
// so the row never chooses whose data she gets.
#include <string>

#include "reports/schedule/schedule_host.h"
#include "reports/schedule/schedule_settings.h"

namespace kuv::Reports {

inline constexpr const char* kScheduleLockName = "KUV_REPORT_SCHEDULE_LOCK";
inline constexpr uint32_t kScheduleLockWait = 500;

// The lock of one installation's runs, named after its program folder, so
// that hosts of other folders on the machine go on meanwhile.
inline std::string ScheduleLockName(const std::string& programFolder) {
  return std::string(kScheduleLockName) + ":" + programFolder;
}

// A failure's text as the schedule's error keeps it: the host's failure
// adds, after a line break, the statement that failed ("(comando de M)", or
// the "#CALL" of the waiting calls): a text of this code, not the
// operator's, which is left out.
std::string ScheduleErrorText(std::string message);

// The report format of a delivery kind: "pdf" (1, 2), "html" (3), "gmprint".
std::string DeliveryFormat(int32_t delivery);

// The failure of a group whose data filter does not compile or fails in the
// database: it names the group paths and the filter, says how to write the
// filter again, and keeps the query's error.
std::string DataFilterFailure(const TRecipientGroup& group, const std::string& error);

// Runs the due schedules: file deliveries stay in the settings' delivery
// root. Tests name a lock of their own.
void ProcessSchedules(TScheduleHost& host, TScheduleReports& reports, const TScheduleSettings& settings,
                      const std::string& lockName = kScheduleLockName);

}  // namespace kuv::Reports
