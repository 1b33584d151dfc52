/*
 * Registers two server methods: one runs the due schedules, the other hands out a stored result.
 * Both identify the caller from the call's input and refuse before doing their work. The run is
 * wired from a host, the reports and the settings, while the read fetches one row and streams its
 * data field.
 */
#include "reports/schedule/schedule_methods.h"

#include <memory>

#include "dimmod/md_server_storage.h"
#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "reports/schedule/recipient_rows.h"
#include "reports/schedule/schedule_run.h"
#include "reports/schedule/scheduled_result_access.h"
#include "reports/schedule/server_schedule_host.h"
#include "reports/schedule/server_schedule_reports.h"
#include "server/common/entry/method_registry.h"
#include "server/common/objects/stream_istream_adapter.h"
#include "server/common/remote/kuv_call.h"

namespace kuv::Reports {
namespace {

TScheduleCaller CallerOf(IkuvInput& in) { return {in.UserName(), in.GroupName()}; }

void ProcessSchedule(IkuvInput* in, IkuvOutput*, IkuvDataPool* context) {
  context->SetCallOption(true);
  TScheduleSettings settings = LoadScheduleSettings();
  // Settings are loaded first because they name the scheduler's user; the host and reports are
  // made after the check.
  CheckScheduleCaller(CallerOf(*in), settings.User, "reports.processschedule");
  TServerScheduleHost host(*in, *context);
  TServerScheduleReports reports(settings);
  ProcessSchedules(host, reports, settings, ScheduleLockName(in->ServerFolder()));
}

std::string FieldText(TkuvRecordset& rows, const char* field) {
  return rows.FieldIndex(field) < 0 ? std::string() : rows.GetValue(field).ToString();
}

// Shared by a missing row and a refused caller, so the answer does not tell someone without access
// that the result exists.
[[noreturn]] void RaiseNotFound() { throw Exception(std::string("Resultado não encontrado"_w)); }

void GetScheduled(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  std::unique_ptr<TkuvClientRecordset> rows =
      KuvCall("quillomar.relatorios_agenda.lerdados", std::vector<std::string>{"relatorios_proc", "relatorios_agenda"},
              std::vector<Variant>{in->Value("ID"), in->Value("SCHEDULE_ID")});
  rows->First();
  if (rows->RecordCount() == 0) RaiseNotFound();
  // A row without "usuarios" reads as an empty text, which stands for no recipients.
  if (!MayReadScheduledResult(CallerOf(*in), RecipientsOfRowsText(FieldText(*rows, "usuarios")),
                              FieldText(*rows, "usuario_iniciador")))
    RaiseNotFound();
  // Has to be read before the rows are moved into the stream below, which takes ownership of them.
  out->SetValue("report_format", rows->GetValue("formato"));
  std::unique_ptr<TStream> data = std::make_unique<MDModel::TMetaStream>(std::move(rows), "dados");
  out->SetValue("data", Variant(IntfPtr<IInterface>(StreamToIStream(std::move(data)))));
}

}  // namespace

void StartScheduleMethods() {
  KuvRegisterMethod("reports.processschedule", ProcessSchedule);
  KuvRegisterMethod("reports.getscheduled", GetScheduled);
}

}  // namespace kuv::Reports
