/*
 * Answers queries about server use: workstation access counts read from a file in the server
 * folder, and logs, tasks and sessions asked of the host's services. The log, task and session
 * methods get those services through Services, convert their inputs, make one host call and pass
 * any rowset on. The two methods that touch the access counts or log a caller out hold one shared
 * lock for their whole run, so they never interleave.
 */
#include "server/system/access_methods.h"

#include <optional>

#include "platform/config/ini_file.h"
#include "platform/core/exception.h"
#include "platform/os/file_names.h"
#include "platform/os/files.h"
#include "server/common/entry/caller_workstation_tag.h"
#include "server/system/caller_rights.h"
#include "server/system/kuvsystem_impl.h"
#include "server/system/system_method_frame.h"

namespace kuv {
namespace {

IntfPtr<IkuvHostServices> Services(IkuvInput* in) {
  IntfPtr<IkuvHostServices> services = in->HostServices();
  // Callers dereference the result at once, so a host without these services must end the call
  // here.
  if (!services) throw Exception("Interface not supported");
  return services;
}

// The workstation whose counts the caller may read; none (every one) for an
// administrator.
std::optional<std::string> OwnWorkstation(IkuvInput* in) {
  if (CallerIsAdmin(in)) return std::nullopt;
  IntfPtr<IkuvRequestInfo> info = Supports<IkuvRequestInfo>(in);
  // Without request information the answer is an empty name, not nullopt, which would lift the
  // restriction.
  return info ? info->Property(kCallerWorkstationTag) : std::string();
}

}  // namespace

void UsersAccessQuery(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  std::lock_guard<std::mutex> hold(*SystemState().AccessLogLock);
  Services(in)->SaveAccessCounts();  // this process's counts join the file's first
  const std::string path = IncludeTrailingPathDelimiter(in->ServerFolder()) + "workstations.inf";
  if (!FileExists(path)) return;
  TIniFile ini(path);
  const std::string filter = in->ParamCount() > 0 ? in->ValueByIndex(0).ToString() : std::string();
  const std::optional<std::string> own = OwnWorkstation(in);
  for (const std::string& key : ini.ReadSection("lastaccess")) {
    // Both tests must let a key through: a caller of workstation alfa who asks for ZETA gets no
    // row.
    if ((!filter.empty() && filter != key) || (own && *own != key)) continue;
    out->NewRow();
    out->SetValueByIndex(0, ini.ReadString("lastaccess", key, ""));
    out->SetValueByIndex(1, ini.ReadInteger("accesscount", key, 0));
    out->SetValueByIndex(2, key);
  }
}

void UsersLogAccess(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  std::lock_guard<std::mutex> hold(*SystemState().AccessLogLock);
  if (ParamValue(in, "LOGOUT").ToBool()) Services(in)->Logout();
  out->SetValueByIndex(0, in->ContextText());
}

void UsersTransLogQuery(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  const double start = ParamValue(in, "STARTDATE").ToDouble(), end = ParamValue(in, "ENDDATE").ToDouble();
  // A null BOOLEXPR raises here, before the host is asked; a missing date arrives as 0.
  const std::string filter = ParamValue(in, "BOOLEXPR").ToStringStrict();
  IntfPtr<IkuvData> rows =
      Services(in)->TransLogQuery(ParamText(in, "USERNAME"), ParamText(in, "TRANSNAME"), start, end, filter);
  out->SetResult(rows.get());
}

void UsersTransLogBlame(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  const std::string key = ParamValue(in, "KEYVALUE").ToStringStrict();
  IntfPtr<IkuvData> rows = Services(in)->TransLogBlame(ParamText(in, "OBJ_NAME"), key);
  out->SetResult(rows.get());
}

// The temporary that owns the rowset lives to the end of the statement, so the raw pointer holds
// during SetResult.
void TasksList(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) { out->SetResult(Services(in)->TaskList().get()); }

void TasksCancel(IkuvInput* in, IkuvOutput*, IkuvDataPool*) {
  // Text that is no number raises in ToInt while the argument is built, so CancelTask is not
  // reached.
  Services(in)->CancelTask(ParamValue(in, "REQUESTID").ToInt());
}

void SessionsList(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  out->SetResult(Services(in)->SessionList().get());
}

void SessionsCancel(IkuvInput* in, IkuvOutput*, IkuvDataPool*) {
  Services(in)->CancelSession(ParamValue(in, "SESSIONKEY").ToStringStrict());
}

void NotifyNothing(IkuvInput*, IkuvOutput*, IkuvDataPool*) {}

}  // namespace kuv
