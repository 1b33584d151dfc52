#include "reports/schedule/server_schedule_host.h"

#include <unistd.h>

#include <cmath>
#include <optional>

#include "platform/core/exception.h"
#include "server/common/security/users/login_clock.h"
#include "reports/schedule/recipient_rows.h"
#include "server/common/log/log_files.h"
#include "server/common/remote/kuv_call.h"

namespace kuv::Reports {
namespace {

constexpr int32_t kScheduleLogLevel = 0;
const std::string kAgenda = "quillomar.relatorios_agenda.";
constexpr const char* kDataSource = "quillomar";

// A waiting value goes in as a rowset when it holds one.
void Bind(IkuvCommand& command, const std::string& name, const Variant& value) {
  if (IntfPtr<IkuvData> rows = value.IsInterface() ? value.Query<IkuvData>() : nullptr)
    command.SetRowsetParam(name, rows.get());
  else
    command.SetParam(name, value);
}

// The due row at the cursor; a row that does not read only fails.
std::optional<TDueSchedule> DueRow(TkuvRecordset& rows) {
  TDueSchedule due;
  try {
    due.Key = ScheduleKey(rows);
  } catch (const Exception& e) {
    LogWrite(kScheduleLogLevel, "Agendamento sem chave ignorado: " + e.Message(), "LOG");
    return std::nullopt;
  }
  try {
    due.Schedule = ReadSchedule(rows);
  } catch (const Exception& e) {
    due.Error = e.Message();
  }
  return due;
}

// This machine and program folder: the runs that exclude each other.
std::string Installation(IkuvInput& input) {
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  return std::string(name) + ":" + input.ServerFolder();
}

}  // namespace

TServerScheduleHost::TServerScheduleHost(IkuvInput& input, IkuvDataPool& context)
    : input_(input), context_(context), call_work_(Supports<IkuvCallWork>(&context)), installation_(Installation(input)) {}

std::vector<TDueSchedule> TServerScheduleHost::ListDue() {
  const Variant today = Variant::FromDate(std::floor(ServerMethodNow()));
  std::unique_ptr<TkuvClientRecordset> rows = KuvCall(kAgenda + "ListaParaProcessar", {}, std::vector<Variant>{today});
  std::vector<TDueSchedule> due;
  for (rows->First(); !rows->Eof(); rows->Next())
    if (std::optional<TDueSchedule> row = DueRow(*rows)) due.push_back(std::move(*row));
  return due;
}

// A call of its own, which takes effect at once: the schedules it makes due
// again are listed next.
std::vector<TRetakenSchedule> TServerScheduleHost::RetakeStale(int32_t minutes) {
  std::unique_ptr<TkuvClientRecordset> rows =
      KuvCall(kAgenda + "retomar", {}, std::vector<Variant>{Variant(minutes), Variant(installation_)});
  CommitCallWork();
  std::vector<TRetakenSchedule> retaken;
  for (rows->First(); !rows->Eof(); rows->Next())
    retaken.push_back({rows->GetValueByIndex(0), rows->GetValueByIndex(1).ToInt(), rows->GetValueByIndex(2).ToInt(),
                       rows->GetValueByIndex(3).ToInt() != 0});
  return retaken;
}

// The start goes last in the script of the waiting calls, so its answer is
// the script's result. On failure the calls wait as before.
bool TServerScheduleHost::Start(const Variant& key) {
  const size_t waitingScript = script_.size(), waitingValues = values_.size();
  Defer(kAgenda + "iniciar", {}, {key, Variant(installation_)});
  IntfPtr<IkuvData> answer;
  try {
    answer = RunWaiting();
  } catch (...) {
    script_.resize(waitingScript);
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(waitingValues), values_.end());
    throw;
  }
  if (!answer || answer->FieldCount() == 0) return false;
  answer->First();
  if (answer->Eof()) return false;
  const Variant first = answer->ValueByIndex(0);
  return first.IsNumeric() && first.ToDouble() == 0;
}

void TServerScheduleHost::Defer(const std::string& method, const std::vector<std::string>& names,
                                const std::vector<Variant>& values, const std::string& label,
                                const std::vector<std::string>& references) {
  std::vector<std::string> sources;
  for (const Variant& value : values) {
    const std::string name = "V" + std::to_string(values_.size());
    values_.emplace_back(name, value);
    sources.push_back(":" + name);
  }
  sources.insert(sources.end(), references.begin(), references.end());
  std::string arguments;
  for (size_t i = 0; i < sources.size(); ++i)
    arguments += (i == 0 ? "" : ",") + (names.empty() ? std::string() : names[i] + "=") + sources[i];
  script_ += "#CALL" + (label.empty() ? std::string() : ":" + label) + " " + method + "(" + arguments + ");\r\n";
}

IntfPtr<IkuvData> TServerScheduleHost::RunWaiting() {
  IntfPtr<IkuvCommand> command = context_.Command(kDataSource);
  for (const auto& [name, value] : values_) Bind(*command, name, value);
  IntfPtr<IkuvData> result = command->Run(script_);
  CommitCallWork();
  script_.clear();
  values_.clear();
  return result;
}

void TServerScheduleHost::CommitCallWork() {
  if (call_work_) call_work_->CommitAndContinue(kDataSource);
}

void TServerScheduleHost::Commit() {
  if (!script_.empty()) RunWaiting();
}

void TServerScheduleHost::Store(const Variant& key, const TStoredResult& result) {
  Defer(kAgenda + "armazenar", {"relatorios_agenda", "formato", "dados", "parametros", "esquema", "usuarios"},
        {key, Variant(result.Format), Variant(result.Data), Variant(result.Parameters), Variant(result.Schema),
         Variant(RecipientRowsText(result.Recipients))});
}

// A call of its own, which takes effect at once: the transaction reads its
// recipients as rows and its empty sender as none, as the remote call hands
// them over (a "#CALL" would hand over the texts as they are).
// The message takes its schedule and start in the same transaction when the
// host commits the call's transaction on demand.
void TServerScheduleHost::SaveMessage(const Variant& key, const std::vector<std::string>& users,
                                      const std::string& mime) {
  std::vector<Variant> answer;
  if (!KuvCallValues("quillomar.users.SalvaMsgMulti", {},
                     std::vector<Variant>{Variant(UserRowsText(users)), Variant(mime), Variant("email"), Variant("")},
                     answer) ||
      answer.empty() || answer[0].IsNull())
    throw Exception("quillomar.users.SalvaMsgMulti: sem a chave (MSG_DADOS) da mensagem enfileirada");
  KuvCallValues(kAgenda + "vincular_mensagem", {}, std::vector<Variant>{key, answer[0]}, answer);
  CommitCallWork();
}

void TServerScheduleHost::QueueMail(const Variant& key, const std::string& address, const std::string& subject,
                                    const std::string& html) {
  IntfPtr<IkuvWriteData> to = context_.NewRowset("KUVSYSTEM.MESSENGER.EMAIL.ADDRESS", nullptr);
  to->Append();
  to->SetField("NAME", Variant(address));
  to->SetField("EMAIL", Variant(address));
  to->Post();
  const std::string queued = "FILA" + std::to_string(values_.size());
  Defer("QUILLOMAR.UTILS.SalvarFilaEmail", {"TO", "SUBJECT", "TEXT"}, {Variant(to), Variant(subject), Variant(html)},
        queued);
  Defer(kAgenda + "vincular_mensagem", {"RELATORIOS_AGENDA", "MSG_DADOS"}, {key}, "", {":" + queued + ".MSG_DADOS"});
}

void TServerScheduleHost::Suspend(const Variant& key) { Defer(kAgenda + "suspender", {}, {key}); }

// The failed group's waiting calls go with it.
void TServerScheduleHost::Fail(const Variant& key, const std::string& message) {
  script_.clear();
  values_.clear();
  std::vector<Variant> answer;
  KuvCallValues(kAgenda + "erro", {}, std::vector<Variant>{key, Variant(message)}, answer);
  CommitCallWork();
}

void TServerScheduleHost::Finish(const Variant& key, const std::string& format, const std::string& message) {
  Defer(kAgenda + "finalizar", {"relatorios_agenda", "formato", "mensagem"}, {key, Variant(format), Variant(message)});
}

}  // namespace kuv::Reports
