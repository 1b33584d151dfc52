#include "host/mail/mail_sender.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "host/host.h"
#include "host/mail/mail_settings.h"
#include "host/mail/smtp_transport.h"
#include "host/user_store.h"
#include "platform/core/exception.h"
#include "platform/mail/email_list.h"
#include "platform/mail/mime_message.h"
#include "platform/os/named_mutex.h"
#include "platform/os/program_path.h"
#include "platform/text/cp1252.h"
#include "platform/values/number_format.h"
#include "platform/values/stored_value.h"
#include "server/common/log/log_files.h"

namespace kuv {

namespace {

constexpr int kDefaultSmtpPort = 25;
constexpr const char* kMailLog = "KUVHOST_MAIL";
// The lock of one installation's sending passes, named after its program folder.
constexpr const char* kSendLockName = "KUV_MAIL_SEND_LOCK";
constexpr uint32_t kSendLockWait = 500;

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

// The addresses of queued recipients: an address as it is, a user name as
// the user's recipient address (kuvhost user add --recipient), read from the
// security store once per pass.
class TRecipientAddresses {
 public:
  explicit TRecipientAddresses(THost& host) : host_(host) {}

  // The addresses a recipient stands for; raises why it has none.
  std::vector<std::string> Of(const std::string& name) {
    if (name.find('@') != std::string::npos) return SplitEmailList(name);
    auto found = users_.find(name);
    if (found == users_.end()) found = users_.emplace(name, UserAddress(name)).first;
    if (!found->second.Address.empty()) return {found->second.Address};
    throw Exception(found->second.Error);
  }

 private:
  struct TUserAddress {
    std::string Address;
    std::string Error;
  };

  TUserAddress UserAddress(const std::string& name) {
    const std::string unknown =
        std::string("Destinatário "_w) + name + std::string(" não é um endereço nem um usuário"_w);
    try {
      CheckUserName(name);
    } catch (const Exception&) {
      return {"", unknown};
    }
    std::optional<std::string> recipient;
    WithSecurityStore(host_, [&](TkuvStorage&, TUserList& list) {
      try {
        recipient = list.FindUser(name).Recipient();
      } catch (const std::exception&) {
        // no such user (or none whose record holds)
      }
    });
    if (!recipient) return {"", unknown};
    if (recipient->find('@') == std::string::npos)
      return {"", std::string("Usuário "_w) + name +
                      std::string(" não tem endereço de e-mail (kuvhost user add NOME --recipient ENDEREÇO)"_w)};
    return {*recipient, ""};
  }

  THost& host_;
  std::map<std::string, TUserAddress> users_;
};

// One pending recipient row of a message, and how its sending went.
struct TRecipientRow {
  int32_t Key = 0;  // MSG_USUARIO
  std::string Name;
  std::vector<std::string> Addresses;
  std::string Error;  // why nothing went to the row: no address, or nothing sent at all
  std::vector<std::pair<std::string, std::string>> Refused;  // each address refused, in row order, and the answer

  bool Failed() const { return !Error.empty() || !Refused.empty(); }
  // Some addresses went and some were refused: the row is split.
  bool PartlySent() const { return Error.empty() && !Refused.empty() && !Accepted().empty(); }
  std::vector<std::string> Accepted() const {
    std::vector<std::string> accepted;
    for (const std::string& address : Addresses)
      if (std::none_of(Refused.begin(), Refused.end(), [&](const auto& r) { return r.first == address; }))
        accepted.push_back(address);
    return accepted;
  }
  std::string FailureText() const {
    std::string text = Error;
    for (const auto& [address, answer] : Refused) text += (text.empty() ? "" : "; ") + address + ": " + answer;
    return text;
  }
};

std::vector<TRecipientRow> PendingRecipients(THost& host, const THostValues& key, TRecipientAddresses& addresses) {
  std::vector<TRecipientRow> rows;
  IntfPtr<IkuvData> users = ScriptRows(
      host, "select MSG_USUARIO, NOME from MSG_USUARIOS where MSG_DADOS = :ID and STATUS = 'P' order by MSG_USUARIO",
      key);
  for (; users && !users->Eof(); users->Next()) {
    TRecipientRow& row = rows.emplace_back();
    row.Key = users->Value("MSG_USUARIO").ToInt();
    row.Name = ValueText(users->Value("NOME"));
    try {
      row.Addresses = addresses.Of(row.Name);
    } catch (const Exception& e) {
      row.Error = e.Message();
    }
  }
  return rows;
}

// Sends the message to the rows that have addresses; each row keeps the
// server's answer to each of its addresses that the server refused.
void SendToRows(THost& host, const TSmtpAccount& account, int32_t message, std::vector<TRecipientRow>& rows) {
  const THostValues key{{"ID", Variant(message)}};
  IntfPtr<IkuvData> data = ScriptRows(host, "select DADOS from MSG_DADOS where MSG_DADOS = :ID", key);
  if (!data || data->Eof()) throw Exception("Mensagem " + std::to_string(message) + std::string(" não encontrada"_w));
  std::vector<std::string> recipients;
  std::vector<TMailAddress> to;
  for (const TRecipientRow& row : rows)
    for (const std::string& address : row.Addresses) {
      recipients.push_back(address);
      to.push_back({"", address});
    }
  if (recipients.empty()) return;
  const std::map<std::string, std::string> refused =
      SendSmtp(account, account.User, recipients, MimeForSending(ValueText(data->Value("DADOS")), {"", account.User}, to));
  for (TRecipientRow& row : rows)
    for (const std::string& address : row.Addresses)
      if (auto answer = refused.find(address); answer != refused.end()) row.Refused.emplace_back(address, answer->second);
}

std::string JoinedAddresses(const std::vector<std::string>& addresses) {
  std::string text;
  for (const std::string& address : addresses) text += (text.empty() ? "" : ", ") + address;
  return text;
}

// One script, so the message's outcome is committed whole: sent rows become
// "S", failed ones keep their text in MSG, and a failure counts once. A row
// of several addresses that went to some of them is split: it keeps the
// addresses that went and becomes "S", and each refused address becomes a
// pending row of its own with the server's answer, so that a later pass
// sends to that address alone.
void RecordOutcome(THost& host, int32_t message, const std::vector<TRecipientRow>& rows) {
  std::string script;
  THostValues values{{"ID", Variant(message)}};
  bool failed = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    const TRecipientRow& row = rows[i];
    const std::string n = std::to_string(i);
    values.emplace_back("U" + n, Variant(row.Key));
    failed = failed || row.Failed();
    if (row.PartlySent()) {
      values.emplace_back("N" + n, Variant(JoinedAddresses(row.Accepted())));
      script += "update MSG_USUARIOS set STATUS = 'S', MSG = null, NOME = :N" + n + " where MSG_USUARIO = :U" + n + ";\r\n";
      size_t k = 0;
      for (const auto& [address, answer] : row.Refused) {
        const std::string nk = n + "_" + std::to_string(k++);
        values.emplace_back("A" + nk, Variant(address));
        values.emplace_back("M" + nk, Variant(address + ": " + answer));
        script += "insert into MSG_USUARIOS (NOME, MSG_DADOS, STATUS, DATA_REC, MSG) values (:A" + nk +
                  ", :ID, 'P', current_timestamp, :M" + nk + ");\r\n";
      }
    } else if (row.Failed()) {
      values.emplace_back("M" + n, Variant(row.FailureText()));
      script += "update MSG_USUARIOS set MSG = :M" + n + " where MSG_USUARIO = :U" + n + ";\r\n";
    } else {
      script += "update MSG_USUARIOS set STATUS = 'S', MSG = null where MSG_USUARIO = :U" + n + ";\r\n";
    }
  }
  if (failed) script += "update MSG_DADOS set N_ERROS = coalesce(N_ERROS, 0) + 1 where MSG_DADOS = :ID;\r\n";
  if (!script.empty()) host.CallScript({}, script, values);
}

std::string FailureText(const std::vector<TRecipientRow>& rows) {
  std::string text;
  for (const TRecipientRow& row : rows)
    if (row.Failed()) text += (text.empty() ? "" : "; ") + row.Name + ": " + row.FailureText();
  return text;
}

TMailOutcome SendOne(THost& host, const std::optional<TSmtpAccount>& account, int32_t message,
                     TRecipientAddresses& addresses) {
  TMailOutcome outcome;
  outcome.Message = message;
  std::vector<TRecipientRow> rows = PendingRecipients(host, {{"ID", Variant(message)}}, addresses);
  std::string nothingSent;
  try {
    if (!account) throw Exception(std::string("Nenhuma conta de e-mail padrão em KUVSYS_EMAILS_ACCOUNT"_w));
    SendToRows(host, *account, message, rows);
  } catch (const std::exception& e) {
    // Nothing went: every row still waiting keeps the failure, which is the message's.
    nothingSent = e.what();
    for (TRecipientRow& row : rows)
      if (row.Error.empty()) row.Error = nothingSent;
  }
  RecordOutcome(host, message, rows);
  outcome.Error = nothingSent.empty() ? FailureText(rows) : nothingSent;
  outcome.Sent = outcome.Error.empty();
  if (!outcome.Sent) LogWrite(0, "MSG_DADOS " + std::to_string(message) + " falhou: " + outcome.Error, kMailLog);
  return outcome;
}

// The e-mails listed by an earlier pass, which ended (passes exclude each
// other), wait for the listing again: those it failed below the limit, and
// those it never finished (no error counted yet, N_ERROS null).
void RequeueFailedMail(THost& host) {
  host.CallScript({},
                  "update MSG_DADOS set DATA_FILA = null where TIPO = 'email' and coalesce(N_ERROS, 0) < :MAX_ERRORS "
                  "and DATA_FILA is not null",
                  {{"MAX_ERRORS", Variant(LoadMailSettings().MaxErrors)}});
}

}  // namespace

std::vector<TMailOutcome> SendQueuedMail(THost& host) {
  TMutex lock(std::string(kSendLockName) + ":" + ProgramFolder());
  if (!lock.TryAcquire(kSendLockWait)) {
    LogWrite(0, std::string("Outra passagem de envio de e-mails em andamento: nada enviado"_w), kMailLog);
    return {};
  }
  TMutexLock held(lock, std::adopt_lock);
  std::vector<TMailOutcome> outcomes;
  RequeueFailedMail(host);
  // The host lists its own queue by a call of its own accord: the listing is refused to callers outside ADMIN.
  IntfPtr<IkuvData> listed =
      ScriptRows(host, "#call kuvsystem.MESSENGER.QUEUE.ListByType(TYPE=:TYPE)", {{"TYPE", Variant("email")}});
  const std::optional<TSmtpAccount> account = DefaultAccount(host);
  TRecipientAddresses addresses(host);
  for (; listed && !listed->Eof(); listed->Next())
    outcomes.push_back(SendOne(host, account, listed->Value("ID").ToInt(), addresses));
  return outcomes;
}

void CheckMailSent(const std::vector<TMailOutcome>& outcomes) {
  const auto failed = std::count_if(outcomes.begin(), outcomes.end(), [](const TMailOutcome& o) { return !o.Sent; });
  if (failed > 0) throw Exception("Envio de e-mails: " + std::to_string(failed) + " mensagem(ns) falharam");
}

}  // namespace kuv
