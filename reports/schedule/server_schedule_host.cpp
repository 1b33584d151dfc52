#include "reports/schedule/server_schedule_host.h"

#include <cmath>
#include <optional>

#include "platform/core/exception.h"
#include "reports/rendering/users/login_clock.h"
#include "reports/schedule/recipient_rows.h"
#include "server/common/log/log_files.h"
#include "server/common/remote/kuv_call.h"

namespace kuv::Reports {
namespace {

constexpr int32_t kScheduleLogLevel = 0;
const std::string kAgenda = "quillomar.relatorios_agenda.";

void CallState(const std::string& transaction, std::vector<std::string> names, std::vector<Variant> values) {
  std::vector<Variant> answer;
  KuvCallValues(kAgenda + transaction, names, values, answer);
}

void CallByPosition(const std::string& transaction, std::vector<Variant> values) {
  CallState(transaction, {}, std::move(values));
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

}  // namespace

std::vector<TDueSchedule> TServerScheduleHost::ListDue() {
  const Variant today = Variant::FromDate(std::floor(ServerMethodNow()));
  std::unique_ptr<TkuvClientRecordset> rows = KuvCall(kAgenda + "ListaParaProcessar", {}, std::vector<Variant>{today});
  std::vector<TDueSchedule> due;
  for (rows->First(); !rows->Eof(); rows->Next())
    if (std::optional<TDueSchedule> row = DueRow(*rows)) due.push_back(std::move(*row));
  return due;
}

bool TServerScheduleHost::Start(const Variant& key) {
  std::vector<Variant> answer;
  if (!KuvCallValues(kAgenda + "iniciar", {}, std::vector<Variant>{key}, answer) || answer.empty()) return false;
  return answer.front().IsNumeric() && answer.front().ToDouble() == 0;
}

void TServerScheduleHost::Store(const Variant& key, const TStoredResult& result) {
  CallState("armazenar", {"relatorios_agenda", "formato", "dados", "parametros", "esquema", "usuarios"},
            {key, Variant(result.Format), Variant(result.Data), Variant(result.Parameters), Variant(result.Schema),
             Variant(RecipientRowsText(result.Recipients))});
}

void TServerScheduleHost::SaveMessage(const std::vector<std::string>& users, const std::string& mime) {
  std::vector<Variant> answer;
  KuvCallValues("quillomar.users.SalvaMsgMulti", {},
                std::vector<Variant>{Variant(UserRowsText(users)), Variant(mime), Variant("email"), Variant("")},
                answer);
}

void TServerScheduleHost::QueueMail(const std::string& address, const std::string& subject, const std::string& html) {
  IntfPtr<IkuvWriteData> to = context_.NewRowset("KUVSYSTEM.MESSENGER.EMAIL.ADDRESS", nullptr);
  to->Append();
  to->SetField("NAME", Variant(address));
  to->SetField("EMAIL", Variant(address));
  to->Post();
  IntfPtr<IkuvCommand> command = context_.Command("quillomar");
  command->SetRowsetParam("TO", to.get());
  command->SetParam("SUBJECT", Variant(subject));
  command->SetParam("TEXT", Variant(html));
  command->Run("#CALL QUILLOMAR.UTILS.SalvarFilaEmail(TO=:TO,SUBJECT=:SUBJECT,TEXT=:TEXT);");
}

void TServerScheduleHost::Suspend(const Variant& key) { CallByPosition("suspender", {key}); }

void TServerScheduleHost::Fail(const Variant& key, const std::string& message) {
  CallByPosition("erro", {key, Variant(message)});
}

void TServerScheduleHost::Finish(const Variant& key, const std::string& format, const std::string& message) {
  CallState("finalizar", {"relatorios_agenda", "formato", "mensagem"}, {key, Variant(format), Variant(message)});
}

}  // namespace kuv::Reports
