/*
 * Builds e-mails as MIME messages, stores messages with their recipients, and lists queued and
 * received ones, almost all through host scripts. MessengerSaveQueue turns the input rowsets into
 * a TMailMessage and hands its bytes to the script method QUEUE.Save. MessengerQueueSave inserts
 * the message row first, because its key MSG_DADOS links the recipient and detail rows that
 * follow. Recipients start in status "P", which MessengerListByType looks for, and go to "X" when
 * the notification event of a received e-mail fails. The helpers in the unnamed namespace read the
 * input rowsets and decide whose address or mailbox a caller may use.
 */
#include "server/system/messenger_methods.h"

#include <memory>
#include <vector>

#include "platform/core/exception.h"
#include "platform/core/stream.h"
#include "platform/mail/email_list.h"
#include "platform/mail/html_text.h"
#include "platform/mail/mime_message.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/objects/stream_istream_adapter.h"
#include "server/common/security/kuv_storage.h"
#include "server/common/security/users/root_key.h"
#include "server/common/security/users/user_list.h"
#include "server/system/caller_rights.h"
#include "server/system/host_routines.h"
#include "server/system/system_method_frame.h"

namespace kuv {

namespace {

constexpr size_t kMaxSubject = 150;
constexpr const char* kConfigScript = "#CALL KUVSYSTEM.MESSENGER.GetConfig();";
constexpr const char* kEventSavePoint = "MESSENGER_EV_RECEIVERMESSAGE";

// Script lines, each followed by CR LF.
std::string ScriptLines(std::initializer_list<const char*> lines) {
  std::string script;
  for (const char* line : lines) script += std::string(line) + "\r\n";
  return script;
}

// The parameters named here are not set by MessengerQueueSave, so they must arrive with the call
// itself. The MAC address comes from the result that the first line names MAC, and
// MessengerListByType later filters on the same column.
const std::string& InsertMessageScript() {
  static const std::string script = ScriptLines({
      "#CALL:MAC KUVSYSTEM.UTILS.GetMacAddressServer();",
      "INSERT:MAIN INTO MSG_DADOS(SENDER,TIPO, DESCRICAO, DADOS, MAC_ADDRESS, DATA, UID, CONTA)",
      "                    VALUES(:SENDER, :TYPE, :DESCRIPTION, :MESSAGE, :MAC.MAC_ADDRESS, :DATA, :UID, :ACCOUNT)",
      "                    #RETURN(MSG_DADOS);",
  });
  return script;
}

// Inserts one row per USERS row, with NAME holding the recipient's address text as ReadAddresses
// wrote it. MSG_DADOS must already be set on the command, since it ties the rows to their message.
const std::string& InsertRecipientsScript() {
  static const std::string script = ScriptLines({
      "#EACH() USERS;",
      "  INSERT INTO MSG_USUARIOS(NOME,MSG_DADOS,STATUS,DATA_REC)",
      "                    VALUES(:USERS.NAME, :MSG_DADOS, \"P\", #NOW())",
      "                   #RETURN(MSG_USUARIO);",
  });
  return script;
}

// Writes a detail row for each FROM address of the mail, so a message with two senders gets two
// rows. MENSAGEM stays NULL here; the message itself is in MSG_DADOS.DADOS.
const std::string& InsertDetailsScript() {
  static const std::string script = ScriptLines({
      "  #EACH() MAIL.FROM AS USER;",
      "    INSERT INTO MSG_DADOS_DETALHES(MSG_DADOS,DATA,DE_NOME,DE_ENDERECO,ASSUNTO,MENSAGEM,BLACKLIST)",
      "                            VALUES(:MSG_DADOS,:MAIL.DATE,:USER.NAME,:USER.EMAIL,:MAIL.SUBJECT,NULL,:BLACKLIST)",
      "                           #RETURN(MSG_DADOS_DETALHE);",
  });
  return script;
}

// Tests for recipient status "P" or "E", so a message that RegisterReceivedEmail marked "X"
// matches neither choice.
const std::string& ReceivedListScript() {
  static const std::string script = ScriptLines({
      "SELECT MD.MSG_DADOS AS ID,",
      "       MD.DADOS",
      "FROM MSG_DADOS MD",
      "INNER JOIN MSG_USUARIOS MU ON (MU.MSG_DADOS = MD.MSG_DADOS)",
      "WHERE MD.TIPO = \"email_received\" AND",
      "      MU.NOME =:USER AND",
      "      #SELECT(STATUS,0:{STATUS = \"P\"},1:{STATUS = \"E\"})",
      "ORDER BY MD.MSG_DADOS",
  });
  return script;
}

constexpr const char* kListByTypeScript =
    "#LOCK(SYSTEM_MSG_DADOS); #PRIVATE() #CALL:MAC KUVSYSTEM.UTILS.GetMacAddressServer(); SELECT:MAIN FIRST 50 "
    "       #NULL_TO_N(M.SENDER,-1) AS SENDER,        M.MSG_DADOS AS ID,        M.TIPO AS TYPE,        "
    "LIST(U.MSG_USUARIO || \"|\" || U.NOME) AS USERS FROM MSG_DADOS M INNER JOIN MSG_USUARIOS U ON "
    "(M.MSG_DADOS=U.MSG_DADOS) WHERE (M.MAC_ADDRESS =:MAC.MAC_ADDRESS) AND       "
    "(M.DATA_FILA>current_timestamp-(2*1/24) OR (M.DATA_FILA IS NULL)) AND       (U.STATUS=\"P\")       "
    "[AND M.TIPO=:TYPE] GROUP BY #null_to_z(N_ERROS),#NULL_TO_N(M.SENDER,-1),M.MSG_DADOS,M.TIPO ORDER BY "
    "#null_to_z(N_ERROS),M.MSG_DADOS;";

// The addresses of one address rowset's rows, each EMAIL checked; every
// row's EMAIL text also becomes a recipient row.
std::vector<TMailAddress> ReadAddresses(IkuvData* rows, IkuvWriteData& recipients) {
  std::vector<TMailAddress> addresses;
  // An absent rowset means no addresses, so the caller can pass an optional CC or CO without
  // testing it first.
  if (rows == nullptr) return addresses;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    const std::string name = rows->FieldText("NAME");
    const std::string email = CheckEmailList(rows->FieldText("EMAIL"));
    recipients.Append();
    recipients.SetField("NAME", email);
    recipients.Post();
    for (const std::string& item : SplitEmailList(email)) addresses.push_back({name, item});
  }
  return addresses;
}

// The HTML of the template whose ID is the input TEMPLATE; empty without one.
std::string TemplateHtml(IkuvInput* in, IkuvData* templates) {
  const std::string id = ParamText(in, "TEMPLATE");
  if (id.empty() || templates == nullptr) return {};
  // Both sides are compared as integers, so the text form of the ID does not matter.
  const int32_t wanted = Variant(id).ToInt();
  for (templates->First(); !templates->Eof(); templates->Next())
    if (templates->Value("ID").ToInt() == wanted) return templates->FieldText("HTML");
  // An ID that matches no template ends like no template at all: MessengerSaveQueue then sends the
  // text unwrapped.
  return {};
}

std::vector<TMailAttachment> ReadAttachments(IkuvData* rows) {
  std::vector<TMailAttachment> attachments;
  if (rows == nullptr) return attachments;
  for (rows->First(); !rows->Eof(); rows->Next())
    attachments.push_back({rows->FieldText("NAME"), ValueBytes(rows->Value("STREAM"))});
  return attachments;
}

std::vector<std::string> ReadHeaderLines(IkuvData* rows) {
  std::vector<std::string> lines;
  if (rows == nullptr) return lines;
  for (; !rows->Eof(); rows->Next()) lines.push_back(rows->FieldText("ITEM"));  // from the current row on
  return lines;
}

Variant StreamValue(std::string bytes) {
  // The stream takes over the bytes and the variant holds the interface, so the data lives as long
  // as some holder of the value keeps its reference.
  return Variant(IntfPtr<IInterface>(StreamToIStream(std::make_unique<TMemoryStream>(std::move(bytes)))));
}

// The sender details of a received e-mail, the blacklist check and, for a
// sender not on the list, the notification event; only the event's failure
// is caught: its work is undone and recorded on the recipients.
void RegisterReceivedEmail(IkuvDataPool* context, IkuvCommand& command, int32_t key) {
  // MESSAGE is the stored message, still among the call's parameters. Attachments are not loaded,
  // since neither the blacklist check nor the detail row needs them.
  command.Run("#CALL: KUVSYSTEM.MESSENGER.EMAIL.TOEMAIL(DADOS=:MESSAGE,CARREGAR_CORPO=TRUE,CARREGAR_ANEXOS=FALSE);");
  IntfPtr<IkuvData> mail = command.NestedRowset("EMAIL");
  // Put in upper case to match UPPER(EMAIL) in the blacklist query below.
  const std::string sender = AnsiUpperCase(mail->NestedRowset("FROM")->FieldText("EMAIL"));
  command.SetParam("EMAIL", sender);
  command.Run("SELECT COUNT(*) AS QTD FROM KUVSYS_EMAILS_BLACKLIST WHERE UPPER(EMAIL)=:EMAIL");
  const bool blacklisted = IntegerOrDefault(command.Value("QTD"), 0) > 0;
  command.SetParam("BLACKLIST", blacklisted);
  command.SetParam("MSG_DADOS", key);
  command.SetRowsetParam("MAIL", mail.get());
  command.Run(InsertDetailsScript());
  // A blacklisted sender still has the message, recipient and detail rows, the last with BLACKLIST
  // set; what is skipped is the event.
  if (blacklisted) return;
  // Set after the detail rows are in, so that a rollback undoes the event's work and keeps
  // everything inserted before it.
  context->SavePoint(kEventSavePoint);
  try {
    command.SetParam("MSG_DADOS", key);
    command.Run("#CALL KUVSYSTEM.MESSENGER.EV_RECEIVERMESSAGE(:MSG_DADOS);");
  } catch (const std::exception& e) {  // raised by the host: its own exception classes
    context->RollbackToSavePoint(kEventSavePoint);
    command.SetParam("MSG_DADOS", key);
    command.SetParam("MSG", std::string(e.what()));
    // Marks every recipient of the message, and must come after the rollback, which would
    // otherwise undo it. The exception ends here, so the caller still receives the message key.
    command.Run("UPDATE MSG_USUARIOS SET MSG=:MSG, STATUS=\"X\" WHERE MSG_DADOS=:MSG_DADOS");
  }
}

// The user whose received mail is listed: the session's own; only an
// administrator names another in USER.
std::string ReceivingUser(IkuvInput* in) {
  const std::string named = ParamText(in, "USER");
  if (CallerIsAdmin(in) && !named.empty()) return named;
  // Naming oneself in any letter case is allowed. The result is then the session's own spelling of
  // the name, not the one sent.
  if (!named.empty() && !AnsiSameText(named, in->UserName()))
    RequireGroup(in, std::string("e-mail recebido de outro usuário"_w), kAdminGroup);
  return in->UserName();
}

// The caller's own address: the recipient of her user record when it is an
// address; none for a user the store does not hold (or whose record fails).
std::string OwnAddress(const std::string& user) {
  try {
    TkuvStorage storage;
    TUserList users;
    users.SetStorage(&storage);
    users.SetRootKey(ReadRootKey());
    const std::string recipient = users.FindUser(user).Recipient();
    return IsValidEmailAddress(recipient) ? recipient : std::string();
  } catch (const Exception&) {
    return {};
  }
}

// The address of the sending account SENDER names, when the caller may send
// through it (the default account, or one of her own address); raises otherwise.
std::string SenderAddress(IkuvInput* in, IkuvCommand& command, const std::string& own) {
  command.SetParam("SENDER", ParamValue(in, "SENDER"));
  // Null and not an empty text: in SQL a comparison with NULL is never true, so a caller without
  // an address cannot match an account whose EMAIL is empty.
  command.SetParam("OWN", own.empty() ? Variant::Null() : Variant(own));
  command.Run("SELECT EMAIL FROM KUVSYS_EMAILS_ACCOUNT WHERE KUVSYS_EMAIL_ACCOUNT=:SENDER AND "
              "(DEFAULT_ACCOUNT OR UPPER(EMAIL)=UPPER(:OWN))");
  command.First();
  // No row means that the account does not exist or is not hers to use; both cases end in the same
  // refusal.
  if (command.Eof()) RequireGroup(in, "conta de envio " + ParamText(in, "SENDER"), kAdminGroup);
  return command.FieldText("EMAIL");
}

// A caller outside ADMIN queues mail only as herself: every address of From
// is her own or that of the sending account (SENDER) she names, and that
// account is one she may use. Methods that queue of their own accord (the
// scheduler's deliveries) were checked where their call came in.
void CheckSender(IkuvInput* in, IkuvCommand& command, const std::string& from) {
  if (IsNestedCall(in) || CallerIsAdmin(in)) return;
  const bool named = HasValue(ParamValue(in, "SENDER"));
  // With neither a From address nor a SENDER there is nothing to compare. A SENDER alone goes on,
  // because SenderAddress must still check that account.
  if (from.empty() && !named) return;
  const std::string own = OwnAddress(in->UserName());
  const std::string account = named ? SenderAddress(in, command, own) : std::string();
  for (const std::string& address : SplitEmailList(from))
    if (!AnsiSameText(address, own) && !AnsiSameText(address, account))
      RequireGroup(in, "remetente " + address, kAdminGroup);
}

}  // namespace

std::string CheckEmailList(const std::string& text) {
  for (const std::string& item : SplitEmailList(text))
    if (!IsValidEmailAddress(item))
      throw Exception(text + std::string(" não é um endereço de e-mail válido!"_w));
  return text;
}

std::string ApplyTemplate(const std::string& templateHtml, const std::string& body) {
  std::string html = templateHtml;
  // The 6 is the length of "{BODY}". The search is over before the body goes in, so a "{BODY}"
  // inside the body stays as text.
  if (size_t at = html.find("{BODY}"); at != std::string::npos) html.replace(at, 6, body);
  return html;
}

// Checks the sender before it builds anything, then assembles the message and queues it through
// the script call, which returns the key of the new message. The database work runs on the
// caller's DATASOURCE.
void MessengerSaveQueue(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  const std::string dataSource = ParamText(in, "DATASOURCE");
  IntfPtr<IkuvCommand> config = context->Command(dataSource);
  config->Run(kConfigScript);
  IntfPtr<IkuvData> templates = config->NestedRowset("TEMPLATES");

  TMailMessage message;
  // Keeps the first 150 bytes; the queue's DESCRIPTION below gets the same shortened text.
  message.Subject = ParamText(in, "SUBJECT").substr(0, kMaxSubject);
  const std::string text = ParamText(in, "TEXT");
  IntfPtr<IkuvData> from = ParamRowset(in, "FROM");
  // One From row is used, the one the rowset stands on; without it the message has an empty From,
  // which CheckSender accepts.
  if (from && !from->Eof()) message.From = {from->FieldText("NAME"), CheckEmailList(from->FieldText("EMAIL"))};
  // Runs on a command of its own, so the SENDER and OWN parameters it sets do not reach the queue
  // command below.
  CheckSender(in, *context->Command(dataSource), message.From.Email);
  IntfPtr<IkuvWriteData> recipients = context->NewRowset("KUVSYSTEM.MESSENGER.QUEUE.USER", nullptr);
  // The temporary rowset lives until the end of the full statement, so the raw pointer stays valid
  // throughout the call. To, Cc and Bcc all add to the same recipients rowset, which becomes
  // USERS.
  message.To = ReadAddresses(ParamRowset(in, "TO").get(), *recipients);
  message.Cc = ReadAddresses(ParamRowset(in, "CC").get(), *recipients);
  message.Bcc = ReadAddresses(ParamRowset(in, "CO").get(), *recipients);
  message.ExtraHeaders = ReadHeaderLines(ParamRowset(in, "HEADER").get());
  const std::string templateHtml = TemplateHtml(in, templates.get());
  // The plain part comes from the text before the template is applied, so the template's own
  // wording appears in the HTML part alone.
  message.PlainText = HtmlToPlainText(text);
  message.Html = templateHtml.empty() ? text : ApplyTemplate(templateHtml, text);
  message.Attachments = ReadAttachments(ParamRowset(in, "ATTACHMENT").get());
  Variant mime = StreamValue(WriteMimeMessage(message));

  IntfPtr<IkuvCommand> queue = context->Command(dataSource);
  queue->SetParam("SENDER", ParamValue(in, "SENDER"));
  queue->SetParam("TYPE", "email");
  queue->SetParam("DESCRIPTION", message.Subject);
  queue->SetParam("MESSAGE", mime);
  queue->SetParam("USERS", recipients->AsText());
  queue->Run("#CALL KUVSYSTEM.MESSENGER.QUEUE.Save(SENDER=:SENDER,TYPE=:TYPE,DESCRIPTION=:DESCRIPTION,"
             "MESSAGE=:MESSAGE,USERS=:USERS);");
  out->NewRow();
  out->SetValue("MSG_DADOS", queue->Value("MSG_DADOS"));
}

void MessengerQueueSave(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  // MessengerSaveQueue reaches this method by a nested call; a direct call from outside needs the
  // ADMIN group.
  RequireGroupAtTopLevel(in, "MESSENGER.QUEUE.Save", kAdminGroup);
  IntfPtr<IkuvCommand> command = context->Command("");
  command->Run(InsertMessageScript());
  // Read before the next Run, which replaces the command's current result.
  const int32_t key = command->Value("MSG_DADOS").ToInt();
  command->SetParam("MSG_DADOS", key);
  command->Run(InsertRecipientsScript());
  // Comes after the recipients are inserted, because a failed event marks those rows "X".
  if (AnsiSameText(ParamText(in, "TYPE"), "email_received")) RegisterReceivedEmail(context, *command, key);
  out->NewRow();
  out->SetValue("MSG_DADOS", key);
}

void MessengerListByType(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  RequireGroupAtTopLevel(in, "MESSENGER.QUEUE.ListByType", kAdminGroup);
  IntfPtr<IkuvCommand> command = context->Command("QUILLOMAR");
  command->Run(kListByTypeScript);
  IntfPtr<IkuvData> listed = command->Result();  // outlives the update below
  if (FirstRow(listed.get())) {
    command->SetRowsetParam("MSGS", listed.get());
    // Stamps the messages just listed, found by the IDs of the rowset passed as MSGS.
    command->Run("UPDATE MSG_DADOS SET DATA_FILA = #NOW() WHERE MSG_DADOS IN #MAKELIST(MSGS,ID);");
  }
  // Back to the first row, since the rowset has been in use since it was fetched.
  listed->First();
  out->SetResult(listed.get());
}

void MessengerToEmail(IkuvInput*, IkuvOutput* out, IkuvDataPool* context) {
  IntfPtr<IkuvCommand> command = context->Command("");
  // The parameters are passed on by name from the call, so none is read here. When the conversion
  // yields no row, the output is left untouched.
  command->Run("#CALL QUILLOMAR!MAIL.EMAIL.TOEMAIL(DADOS=:DADOS,CARREGAR_CORPO=:CARREGAR_CORPO,"
               "CARREGAR_ANEXOS=:CARREGAR_ANEXOS)");
  if (FirstRow(command.get())) out->SetResult(command.get());
}

void MessengerReceivedList(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  IntfPtr<IkuvCommand> list = context->Command("quillomar");
  // Conversion needs a second command: running it on the first would replace the list being
  // walked.
  IntfPtr<IkuvCommand> convert = context->Command("quillomar");
  list->SetParam("USER", ReceivingUser(in));
  list->Run(ReceivedListScript());
  for (list->First(); !list->Eof(); list->Next()) {
    convert->SetParam("DADOS", ValueBytes(list->Value("DADOS")));
    convert->Run("#CALL KUVSYSTEM.MESSENGER.EMAIL.ToEmail(DADOS=:DADOS,CARREGAR_ANEXOS=TRUE);");
    // A message that converts to no row is left out, so the answer can be shorter than the list.
    if (!FirstRow(convert.get())) continue;
    out->NewRow();
    out->SetValue("ID", list->Value("ID"));
    out->SetNestedRowset("EMAIL", convert->NestedRowset("EMAIL").get());
  }
}

void MessengerGetAccountReceiveList(IkuvInput*, IkuvOutput* out, IkuvDataPool* context) {
  IntfPtr<IkuvCommand> command = context->Command("quillomar");
  command->Run("#CALL KUVSYSTEM.MESSENGER.GetConfig()");
  // Gives one row per receive account in the configuration, with the account's USER_NAME as its
  // EMAIL.
  IntfPtr<IkuvData> accounts = command->NestedRowset("POP3_IMAP4");
  for (accounts->First(); !accounts->Eof(); accounts->Next()) {
    out->NewRow();
    out->SetValue("EMAIL", accounts->FieldText("USER_NAME"));
  }
}

}  // namespace kuv
