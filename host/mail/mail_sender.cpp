#include "host/mail/mail_sender.h"

#include <optional>

#include "host/host.h"
#include "host/mail/mail_settings.h"
#include "host/mail/smtp_transport.h"
#include "platform/values/stored_value.h"
#include "platform/core/exception.h"
#include "platform/mail/email_list.h"
#include "platform/mail/mime_message.h"
#include "platform/text/cp1252.h"
#include "platform/values/number_format.h"

namespace kuv {

namespace {

constexpr int kDefaultSmtpPort = 25;

IntfPtr<IkuvData> ScriptRows(THost& host, const std::string& script, const THostValues& params) {
  IntfPtr<IkuvData> rows = host.CallScript({}, script, params)->ResultRows();
  if (rows) rows->First();
  return rows;
}

std::optional<TSmtpAccount> DefaultAccount(THost& host) {
  IntfPtr<IkuvData> rows = ScriptRows(host,
                                      "select EMAIL, PASSWORD, SERVER_OUTPUT, SERVER_OUTPUT_PORT, SERVER_OUTPUT_SSL "
                                      "from KUVSYS_EMAILS_ACCOUNT where DEFAULT_ACCOUNT order by KUVSYS_EMAIL_ACCOUNT",
                                      {});
  if (!rows || rows->Eof()) return std::nullopt;
  TSmtpAccount account;
  account.User = ValueText(rows->Value("EMAIL"));
  account.Password = ValueText(rows->Value("PASSWORD"));
  account.Server = ValueText(rows->Value("SERVER_OUTPUT"));
  if (!TryStrToInt(ValueText(rows->Value("SERVER_OUTPUT_PORT")), account.Port)) account.Port = kDefaultSmtpPort;
  Variant ssl = rows->Value("SERVER_OUTPUT_SSL");
  account.Ssl = !ssl.IsNull() && !ssl.IsEmpty() && ssl.ToBool();
  account.CaFile = LoadMailSettings().CaFile;
  return account;
}

void SendOne(THost& host, const TSmtpAccount& account, int32_t message) {
  const THostValues key{{"ID", Variant(message)}};
  IntfPtr<IkuvData> data = ScriptRows(host, "select DADOS from MSG_DADOS where MSG_DADOS = :ID", key);
  if (!data || data->Eof()) throw Exception("Mensagem " + std::to_string(message) + std::string(" não encontrada"_w));
  std::vector<std::string> recipients;
  IntfPtr<IkuvData> users =
      ScriptRows(host, "select NOME from MSG_USUARIOS where MSG_DADOS = :ID and STATUS = 'P' order by MSG_USUARIO", key);
  for (; users && !users->Eof(); users->Next())
    for (std::string& address : SplitEmailList(ValueText(users->Value("NOME")))) recipients.push_back(std::move(address));
  std::vector<TMailAddress> to;
  for (const std::string& address : recipients) to.push_back({"", address});
  SendSmtp(account, account.User, recipients, MimeForSending(ValueText(data->Value("DADOS")), {"", account.User}, to));
}

// Failed e-mails below the limit wait for the listing again.
void RequeueFailedMail(THost& host) {
  host.CallScript({},
                  "update MSG_DADOS set DATA_FILA = null where TIPO = 'email' and N_ERROS < :MAX_ERRORS "
                  "and DATA_FILA is not null",
                  {{"MAX_ERRORS", Variant(LoadMailSettings().MaxErrors)}});
}

}  // namespace

std::vector<TMailOutcome> SendQueuedMail(THost& host) {
  std::vector<TMailOutcome> outcomes;
  RequeueFailedMail(host);
  IntfPtr<IkuvData> listed = host.Call("kuvsystem.MESSENGER.QUEUE.ListByType", THostValues{{"TYPE", Variant("email")}})->ResultRows();
  if (listed) listed->First();
  std::optional<TSmtpAccount> account = DefaultAccount(host);
  for (; listed && !listed->Eof(); listed->Next()) {
    TMailOutcome outcome;
    outcome.Message = listed->Value("ID").ToInt();
    const THostValues key{{"ID", Variant(outcome.Message)}};
    try {
      if (!account) throw Exception(std::string("Nenhuma conta de e-mail padrão em KUVSYS_EMAILS_ACCOUNT"_w));
      SendOne(host, *account, outcome.Message);
      host.CallScript({}, "update MSG_USUARIOS set STATUS = 'S', MSG = null where MSG_DADOS = :ID and STATUS = 'P'",
                      key);
      outcome.Sent = true;
    } catch (const std::exception& e) {
      outcome.Error = e.what();
      host.CallScript({},
                      "update MSG_DADOS set N_ERROS = coalesce(N_ERROS, 0) + 1 where MSG_DADOS = :ID; "
                      "update MSG_USUARIOS set MSG = :MSG where MSG_DADOS = :ID and STATUS = 'P'",
                      {{"ID", Variant(outcome.Message)}, {"MSG", Variant(outcome.Error)}});
    }
    outcomes.push_back(std::move(outcome));
  }
  return outcomes;
}

}  // namespace kuv
