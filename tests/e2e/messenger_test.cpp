// The messenger end to end: e-mails queued through the system library, the
// queue listed per server, received e-mails registered, the old settings
// migrated, and `kuvhost send-mail` delivering to a mail sink on 127.0.0.1,
// in the clear and over STARTTLS.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/core/stream.h"
#include "platform/mail/mime_message.h"
#include "platform/os/file_listing.h"
#include "server/common/recordset/recordset.h"
#include "tests/e2e/kuvhost_fixture.h"
#include "tests/e2e/smtp_sink.h"
#include "tests/e2e/test_certificates.h"

using namespace kuv;

namespace {

// Gives two upper-case digits per byte, high half first, so byte 0x1F becomes "1F". The loop
// variable is unsigned because a plain char may be negative from 0x80 up, and the shift would then
// index before the table. The migration tests put the result in x'...' literals to store a binary
// rowset through SQL text.
std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : bytes) hex += {digits[c >> 4], digits[c & 15]};
  return hex;
}

// Strips spaces alone; tabs and line breaks stay. For "  a b " first is 2 and last is 4, so three
// characters are taken. A text of blanks, or an empty one, has no first position and must return
// early, since substr from npos throws.
std::string Trim(const std::string& s) {
  size_t first = s.find_first_not_of(' '), last = s.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// The cells of a printed result table (titles and count line left out; the
// nested rowsets printed after it, each under its field's name, too).
std::vector<std::vector<std::string>> Cells(const std::string& printed) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(printed);
  std::string line;
  // n counts printed lines: 0 is the titles and 1 the dashes under them, both skipped below. Empty
  // output gives no rows at all, which is what tests of empty answers compare with.
  for (int n = 0; std::getline(lines, line); ++n) {
    // A line that ends in a colon names a field whose nested rowset follows. Reading stops there,
    // otherwise the nested cells would be counted as rows of the outer table.
    if (!line.empty() && line.back() == ':') break;
    if (n < 2 || line.rfind("(", 0) == 0) continue;
    rows.emplace_back();
    // Walks the separators, each three characters wide. For "a | b" the bar is found at 1, "a" is
    // stored and the search resumes at 4; no further bar is found, so the rest, "b", is stored and
    // the loop ends. A line without a separator gives one cell.
    for (size_t at = 0;;) {
      size_t bar = line.find(" | ", at);
      rows.back().push_back(Trim(line.substr(at, bar == std::string::npos ? std::string::npos : bar - at)));
      if (bar == std::string::npos) break;
      at = bar + 3;
    }
  }
  return rows;
}

// Fixture for the messenger tests. Arguments that are tables go to the host as rowset files, the
// host runs as its own process, and its effects are read back with SQL through further host runs,
// so what a test sees has passed through the database and not through shared memory.
class Messenger : public KuvSystem {
 protected:
  // The base set-up comes first because the copy goes into folder_. The CRM library is taken from
  // the directory of the kuvhost program: cutting after the last slash turns "/a/b/kuvhost" into
  // "/a/b/", slash kept, so the file name can be appended directly.
  void SetUp() override {
    KuvSystem::SetUp();
    std::string programs(KUVHOST_PATH);
    programs.resize(programs.rfind('/') + 1);
    WriteFileAtomic(folder_ + "/quillomar!crm.kuv", ReadFileBytes(programs + "quillomar!crm.kuv"));
  }
  // Runs SQL on the business database; the printed rows' cells.
  std::vector<std::vector<std::string>> Sql(const std::string& sql) {
    // The SQL stands between double quotes on the command line, so it must hold none itself; the
    // statements here use single quotes for their literals.
    HostRun r = Host("script QUILLOMAR \"" + sql + "\"");
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so does not
    // compile in a function that returns one. After a failure the test goes on with whatever cells
    // were printed.
    EXPECT_EQ(r.code, 0) << sql << "\n" << r.err;
    return Cells(r.out);
  }
  // Runs statements that answer no rows, in one host run.
  void Statements(const std::vector<std::string>& statements) {
    // Joins with "; " between statements and none after the last, so {"a", "b"} runs as "a; b". An
    // error is reported by the check in Sql, which prints the whole script.
    std::string script;
    for (const std::string& statement : statements) script += (script.empty() ? "" : "; ") + statement;
    Sql(script);
  }
  std::string One(const std::string& sql) {
    auto rows = Sql(sql);
    return rows.empty() || rows[0].empty() ? std::string("<none>") : rows[0][0];
  }
  // Rowset files of the messenger's parameters, with the fields its scripts' rows have.
  std::string Addresses(const std::string& name, const std::string& who, const std::string& email) {
    return RowsetFile(name, {{"NAME", kuvftString, 60}, {"EMAIL", kuvftString, 255}}, {{who, email}});
  }
  std::string Header(const std::string& item) { return RowsetFile("header", {{"ITEM", kuvftString, 200}}, {{item}}); }
  // Returns the path of a rowset file with one row per address, in the order given. The order
  // matters: the migration takes the account of the first address. The tests read the file's bytes
  // back to store them as an old setting.
  std::string Inbox(const std::vector<std::string>& accounts) {
    std::vector<std::vector<Variant>> rows;
    for (const std::string& account : accounts) rows.push_back({account});
    return RowsetFile("inbox", {{"ACCOUNT", kuvftString, 255}}, rows);
  }
  // The rows of a rowset saved in CONFIGURACOES: each row's fields by name, as text (null as empty).
  using SettingRows = std::vector<std::vector<std::pair<std::string, std::string>>>;
  // Has the host save the blob to a file and loads it as a rowset, since a printed table would not
  // show its fields. Names and values keep the rowset's field order, so a comparison with the
  // result checks the order of the fields as well as their contents.
  SettingRows SavedSetting(const std::string& name) {
    HostRun r = Host("script QUILLOMAR \"select PARAM_VALUE_DATA from CONFIGURACOES where PARAM_NAME = '" + name +
                     "'\" --save PARAM_VALUE_DATA=" + folder_ + "/setting");
    EXPECT_EQ(r.code, 0) << name << "\n" << r.err;
    TkuvRecordset rows;
    TMemoryStream saved(ReadFileBytes(folder_ + "/setting"));
    rows.LoadFromStream(saved, true);
    SettingRows found;
    for (rows.First(); !rows.Eof(); rows.Next()) {
      found.emplace_back();
      for (int32_t i = 0; i < rows.FieldCount(); ++i)
        found.back().emplace_back(rows.FieldDef(i).Name(), rows.IsNull(i) ? "" : rows.GetValueByIndex(i).ToString());
    }
    return found;
  }
  // The sending account of the mail sender, on 127.0.0.1.
  void DefaultAccount(int port, bool ssl) {
    // Writes the account that send-mail picks as default. Its address, envio@, differs on purpose
    // of comparison from the loja@ of the queued messages, so a test can tell which of the two
    // becomes the envelope sender. The port is passed as quoted text, and the password is empty.
    Sql("insert into KUVSYS_EMAILS_ACCOUNT (NAME, EMAIL, PASSWORD, SERVER_OUTPUT, SERVER_OUTPUT_PORT, "
        "SERVER_OUTPUT_SSL, DEFAULT_ACCOUNT) values ('Loja', 'envio@exemplo.com.br', '', '127.0.0.1', '" +
        std::to_string(port) + "', " + (ssl ? "true" : "false") + ", true)");
  }
  // Asks the host for the address instead of reading it here, so that rows inserted by a test
  // carry the same text the queue compares with. The at() calls throw, and so fail the test, when
  // the answer has no cell.
  std::string MacAddress() {
    HostRun r = System("call kuvsystem.utils.getmacaddressserver");
    EXPECT_EQ(r.code, 0) << r.err;
    return Cells(r.out).at(0).at(0);
  }
  std::string SaveQueue(const std::string& args) {
    return "--group ADMIN call kuvsystem.messenger.email.savequeue DATASOURCE=QUILLOMAR " + args;
  }
  // The default queue arguments with a header rowset of one item.
  std::string QueueArguments(const std::string& toEmail, const std::string& header) {
    // One sender, one recipient and one header item; CC, CO, attachments and template are left
    // out. The callers vary the recipient's address and the header, the two values that the queue
    // checks.
    return "SUBJECT=assunto TEXT=corpo --rowset FROM=" + Addresses("from", "Loja", "loja@exemplo.com.br") +
           " --rowset TO=" + Addresses("to", "Ana", toEmail) + " --rowset HEADER=" + Header(header);
  }
};

TEST_F(Messenger, QueuedEmailsAreSentToEveryRecipientWithBccOnlyInTheEnvelope) {
  KeepLeakCheck();
  // The sink comes before the account because the account row needs the port it listens on.
  TSmtpSink sink;
  // The template holds {BODY} twice to show that the first marker alone is replaced; the second is
  // expected to come out as plain text.
  Sql("insert into MSG_CONFIG_TEMPLATES (ID, HTML) values (7, '<div>{BODY}</div><i>{BODY}</i>')");
  DefaultAccount(sink.Port(), false);
  // 200 characters that change from A to B after 150, so the cut is visible: the stored and the
  // sent subject must be the 150 A's without a B.
  const std::string subject = std::string(150, 'A') + std::string(50, 'B');
  std::string args =
      "SUBJECT=" + subject + " TEXT=\"<p>Corpo</p>\" TEMPLATE=7 SENDER=3" +
      " --rowset FROM=" + Addresses("from", "Loja", "loja@exemplo.com.br") +
      " --rowset TO=" + Addresses("to", "Ana", "ana@exemplo.com") +
      " --rowset CC=" + Addresses("cc", "Bia", "bia@exemplo.com;caio@exemplo.com") +
      " --rowset CO=" + Addresses("co", "Oculto", "oculto@exemplo.com") + " --rowset HEADER=" + Header("X-Pedido: 42") +
      " --rowset ATTACHMENT=" +
      RowsetFile("attachment", {{"NAME", kuvftString, 60}, {"STREAM", kuvftBlob}},
                 {{"nota.bin", std::string("\x00\xff\r\n.\r\nA", 8)}});
  // The attachment's length is given as 8 because its first byte is zero, where a string built
  // from a plain literal would end. It also holds a line with a lone dot, which ends the data in
  // SMTP, so it arrives whole only if the message is encoded properly.
  HostRun queued = System(SaveQueue(args));
  ASSERT_EQ(queued.code, 0) << queued.err;
  const std::string id = Cells(queued.out).at(0).at(0);
  EXPECT_EQ(One("select DESCRICAO from MSG_DADOS where MSG_DADOS = " + id), std::string(150, 'A'));
  // One row per recipient row, with the text as it was given: the CC entry keeps both its
  // addresses in one field. They are split later, at sending, which is why the envelope below has
  // four addresses for three rows.
  EXPECT_EQ(Sql("select NOME, STATUS from MSG_USUARIOS order by MSG_USUARIO"),
            (std::vector<std::vector<std::string>>{{"ana@exemplo.com", "P"},
                                                   {"bia@exemplo.com;caio@exemplo.com", "P"},
                                                   {"oculto@exemplo.com", "P"}}));

  HostRun sent = System("send-mail");
  ASSERT_EQ(sent.code, 0) << sent.err;
  EXPECT_EQ(sent.out, "MSG_DADOS " + id + ": enviada\n");
  auto deliveries = sink.Deliveries();
  // One delivery serves the four recipients; the message is not sent once per address.
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].From, "envio@exemplo.com.br");
  EXPECT_EQ(deliveries[0].To, (std::vector<std::string>{"ana@exemplo.com", "bia@exemplo.com", "caio@exemplo.com",
                                                        "oculto@exemplo.com"}));
  const std::string& mime = deliveries[0].Message;
  // The hidden recipient is in the envelope checked above but must appear nowhere in the message
  // text, headers included, or the others would see it.
  EXPECT_EQ(mime.find("oculto@"), std::string::npos) << mime;
  EXPECT_NE(mime.find("X-Pedido: 42\r\n"), std::string::npos);
  // The parts must come in this order. A search that fails gives npos, the largest size_t, so the
  // strict comparisons together with the check that the attachment was found also prove that the
  // other two parts exist.
  size_t plain = mime.find("Content-Type: text/plain"), html = mime.find("Content-Type: text/html"),
         attachment = mime.find("Content-Type: application/octet-stream");
  EXPECT_TRUE(plain < html && html < attachment && attachment != std::string::npos) << mime;
  TMailMessage message = ReadMimeMessage(mime);
  EXPECT_EQ(message.Subject, std::string(150, 'A'));
  EXPECT_EQ(message.Html, "<div><p>Corpo</p></div><i>{BODY}</i>");
  // The plain part holds the body's text without its tags, and without the template's leftover
  // {BODY} that the HTML part shows.
  EXPECT_EQ(message.PlainText, "Corpo");
  ASSERT_EQ(message.Attachments.size(), 1u);
  EXPECT_EQ(message.Attachments[0].Name, "nota.bin");
  EXPECT_EQ(message.Attachments[0].Bytes, std::string("\x00\xff\r\n.\r\nA", 8));
  // A single row from "select distinct" means that the three recipients share the status S.
  EXPECT_EQ(Sql("select distinct STATUS from MSG_USUARIOS"), (std::vector<std::vector<std::string>>{{"S"}}));
  EXPECT_EQ(System("send-mail").out, "");  // nothing pending
}

TEST_F(Messenger, AFailedDeliveryCountsAnErrorAndKeepsTheRecipientsPending) {
  // No account is inserted in this test, so queueing succeeds and the failure comes at sending.
  HostRun queued = System(SaveQueue(QueueArguments("ana@exemplo.com", "X-A: 1")));
  ASSERT_EQ(queued.code, 0) << queued.err;
  HostRun sent = System("send-mail");  // no default account
  // A failed message makes the command end with 1, while the reason goes to its standard output,
  // to the log and to the recipient's row; the checks below cover the three places.
  ASSERT_EQ(sent.code, 1) << sent.err;
  // And in the mail log.
  const std::vector<std::string> logs = ListFiles(folder_ + "/trace", "brokerKUVHOST_MAIL_*.txt");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(Trace(logs[0]).find("falhou: Nenhuma conta"), std::string::npos);
  EXPECT_NE(sent.out.find("falhou: Nenhuma conta de e-mail padrão"), std::string::npos) << sent.out;
  EXPECT_EQ(One("select N_ERROS from MSG_DADOS"), "1");
  // The status stays P, which is what lets the next pass pick the message up again, and MSG keeps
  // the reason beside it.
  EXPECT_EQ(Sql("select STATUS, cast(MSG as varchar(200)) from MSG_USUARIOS"),
            (std::vector<std::vector<std::string>>{{"P", "Nenhuma conta de e-mail padrão em KUVSYS_EMAILS_ACCOUNT"}}));
  // The next pass tries it again.
  EXPECT_NE(System("send-mail").out.find("falhou"), std::string::npos);
  EXPECT_EQ(One("select N_ERROS from MSG_DADOS"), "2");

  // Up to the host's limit; then it waits, with its last error, until its count is reset.
  WriteFileAtomic(folder_ + "/kuvserver.ini", ReadFileBytes(folder_ + "/kuvserver.ini") + "[MAIL]\r\nMAX_ERRORS=3\r\n");
  // The count is 2 and the limit 3, so this pass still tries and brings it to 3. From then on the
  // message is passed over without output and without raising the count.
  EXPECT_NE(System("send-mail").out.find("falhou"), std::string::npos);
  EXPECT_EQ(One("select N_ERROS from MSG_DADOS"), "3");
  for (int pass = 0; pass < 2; ++pass) EXPECT_EQ(System("send-mail").out, "") << pass;
  EXPECT_EQ(One("select N_ERROS from MSG_DADOS"), "3");
  EXPECT_EQ(Sql("select STATUS, cast(MSG as varchar(200)) from MSG_USUARIOS"),
            (std::vector<std::vector<std::string>>{{"P", "Nenhuma conta de e-mail padrão em KUVSYS_EMAILS_ACCOUNT"}}));
  // Resetting the count is enough to bring the message back; the failure that follows counts from
  // zero and gives 1.
  Sql("update MSG_DADOS set N_ERROS = 0");
  EXPECT_NE(System("send-mail").out.find("falhou"), std::string::npos);
  EXPECT_EQ(One("select N_ERROS from MSG_DADOS"), "1");
}

TEST_F(Messenger, TlsDeliveryWaitsForACertificateThatVerifies) {
  TTestCertificates certificates = MakeTestCertificates({"127.0.0.1"});
  TSmtpSink sink({"127.0.0.1", certificates.ServerCertificate, certificates.ServerKey, {}, {}, {}});
  DefaultAccount(sink.Port(), true);
  HostRun queued = System(SaveQueue(QueueArguments("ana@exemplo.com", "X-A: 1")));
  ASSERT_EQ(queued.code, 0) << queued.err;
  const std::string id = Cells(queued.out).at(0).at(0);

  // The system's store does not know the test's authority.
  HostRun refused = System("send-mail");
  ASSERT_EQ(refused.code, 1) << refused.err;
  // The error names the server and is printed under the message's key, the same key that the later
  // successful pass must report.
  EXPECT_NE(refused.out.find("MSG_DADOS " + id + ": falhou: SMTP 127.0.0.1: SSL certificate problem"),
            std::string::npos)
      << refused.out;
  // The refusal comes before any message is handed over, so the sink has received nothing.
  EXPECT_TRUE(sink.Deliveries().empty());
  EXPECT_EQ(One("select N_ERROS from MSG_DADOS"), "1");
  // Looks for one word in MSG and not for the full text, since the wording after it comes from the
  // TLS library. The comparison prints as "True".
  EXPECT_EQ(Sql("select STATUS, position('certificate' in MSG) > 0 from MSG_USUARIOS"),
            (std::vector<std::vector<std::string>>{{"P", "True"}}));

  // The authority named in the host's settings, relative to the program folder.
  WriteFileAtomic(folder_ + "/ca.pem", certificates.CaCertificate);
  WriteFileAtomic(folder_ + "/kuvserver.ini",
                  ReadFileBytes(folder_ + "/kuvserver.ini") + "[MAIL]\r\nCA_FILE=ca.pem\r\n");
  // Nothing is queued again: the failed pass left the recipient pending, so the same message goes
  // out once the authority is known.
  HostRun sent = System("send-mail");
  ASSERT_EQ(sent.code, 0) << sent.err;
  EXPECT_EQ(sent.out, "MSG_DADOS " + id + ": enviada\n");
  auto deliveries = sink.Deliveries();
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_TRUE(deliveries[0].Tls);
  EXPECT_EQ(deliveries[0].To, std::vector<std::string>{"ana@exemplo.com"});
  EXPECT_EQ(Sql("select STATUS from MSG_USUARIOS"), (std::vector<std::vector<std::string>>{{"S"}}));
}

TEST_F(Messenger, ABadAddressOrHeaderQueuesNothing) {
  // The first address is good and the second, "x", is not. One bad part refuses the whole entry,
  // and the error quotes it in full.
  HostRun address = System(SaveQueue(QueueArguments("ana@exemplo.com;x", "X-A: 1")));
  EXPECT_EQ(address.code, 1);
  EXPECT_EQ(address.err, "ana@exemplo.com;x não é um endereço de e-mail válido!\n");
  // The line break would end X-A and start a second header, Bcc, in the message. The item is
  // refused as a whole and not cut at the break.
  HostRun header =
      System(SaveQueue(QueueArguments("ana@exemplo.com", "X-A: 1\r\nBcc: x@y.com")));
  EXPECT_EQ(header.code, 1);
  EXPECT_EQ(header.err, "Cabeçalho inválido: X-A: 1\r\nBcc: x@y.com\n");
  // Both tables are checked because a message without recipients, or the reverse, would also be a
  // trace of the failed call.
  EXPECT_EQ(One("select count(*) from MSG_DADOS"), "0");
  EXPECT_EQ(One("select count(*) from MSG_USUARIOS"), "0");
}

TEST_F(Messenger, TheQueueListsAtMostFiftyMessagesOfThisServerAndStampsThem) {
  const std::string mac = MacAddress();
  // Sixty e-mails and one sms for this server and one e-mail for another, each with one pending
  // recipient. The sixty rows come from joining CLIENTE with itself, which takes at least eight
  // customers (8 x 8 = 64).
  Statements({"insert into MSG_DADOS (TIPO, MAC_ADDRESS) select first 60 'email', '" + mac +
                  "' from CLIENTE A cross join CLIENTE B",
              "insert into MSG_DADOS (TIPO, MAC_ADDRESS) values ('sms', '" + mac + "')",
              "insert into MSG_DADOS (TIPO, MAC_ADDRESS) values ('email', 'ff-ff-ff-ff-ff-ff')",
              "insert into MSG_USUARIOS (NOME, MSG_DADOS, STATUS) select 'ana@exemplo.com', MSG_DADOS, 'P' from MSG_DADOS"});
  const std::string other = One("select MSG_DADOS from MSG_DADOS where MAC_ADDRESS = 'ff-ff-ff-ff-ff-ff'");

  // The sms is listed first. Being listed stamps it, so the last call, which asks for no type,
  // must not give it again.
  HostRun sms = System("--group ADMIN call kuvsystem.messenger.queue.listbytype TYPE=sms --save USERS=" + folder_ + "/users");
  ASSERT_EQ(sms.code, 0) << sms.err;
  auto smsRows = Cells(sms.out);
  ASSERT_EQ(smsRows.size(), 1u) << sms.out;
  EXPECT_EQ(smsRows[0][0], "-1");  // SENDER
  EXPECT_EQ(smsRows[0][2], "sms");
  // The saved USERS text pairs the recipient's key with its name, parted by a bar.
  EXPECT_EQ(ReadFileBytes(folder_ + "/users"), One("select MSG_USUARIO from MSG_USUARIOS U join MSG_DADOS M using "
                                                   "(MSG_DADOS) where M.TIPO = 'sms'") + "|ana@exemplo.com");

  HostRun email = System("--group ADMIN call kuvsystem.messenger.queue.listbytype TYPE=email");
  ASSERT_EQ(email.code, 0) << email.err;
  auto rows = Cells(email.out);
  // The limit cuts the sixty e-mails to fifty. With the sms listed before, 51 rows are stamped,
  // and the ten unstamped e-mails are left for the call without a type.
  EXPECT_EQ(rows.size(), 50u);
  for (const auto& row : rows) EXPECT_NE(row[1], other);
  EXPECT_EQ(One("select count(*) from MSG_DADOS where DATA_FILA is not null"), "51");
  HostRun rest = System("--group ADMIN call kuvsystem.messenger.queue.listbytype");  // any type: the ten left
  ASSERT_EQ(rest.code, 0) << rest.err;
  EXPECT_EQ(Cells(rest.out).size(), 10u);
  EXPECT_EQ(One("select count(*) from MSG_DADOS where DATA_FILA is null"), "1");  // another server's
}

// A received e-mail from a sender, written by hand.
std::string ReceivedEmail(const std::string& from) {
  // Only the sender varies. The date is given at offset +0000 and the tests expect the same clock
  // time back, 14/12/2026 10:30:00. The empty line after the headers is needed, as it separates
  // them from the body.
  return "From: Cliente <" + from + ">\r\nTo: loja@exemplo.com\r\nSubject: Pedido 12\r\n"
         "Date: Mon, 14 Dec 2026 10:30:00 +0000\r\nMIME-Version: 1.0\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
         "<p>Quero comprar</p>\r\n";
}

class ReceivedMessages : public Messenger {
 protected:
  std::string Users() { return RowsetFile("users", {{"NAME", kuvftString, 60}}, {{"maria"}}); }
  // Writes the message over the one from an earlier call and registers it for the user maria. The
  // first cell of the answer is the key of the new message.
  HostRun Receive(const std::string& from) {
    WriteFileAtomic(folder_ + "/mail.eml", ReceivedEmail(from));
    return System("--group ADMIN call kuvsystem.messenger.queue.save TYPE=email_received --stream MESSAGE=" + folder_ +
                  "/mail.eml --rowset USERS=" + Users());
  }
};

TEST_F(ReceivedMessages, BlacklistedSendersRaiseNoEventAndOthersDo) {
  // The listed address and the received one differ in case in both the name and the domain, so the
  // match must ignore case, while DE_ENDERECO keeps the sender's own spelling.
  Sql("insert into KUVSYS_EMAILS_BLACKLIST (EMAIL) values ('Spam@Exemplo.com')");
  HostRun spam = Receive("spam@exemplo.COM");
  ASSERT_EQ(spam.code, 0) << spam.err;
  HostRun good = Receive("cliente@exemplo.com");
  ASSERT_EQ(good.code, 0) << good.err;
  EXPECT_EQ(Sql("select DE_NOME, DE_ENDERECO, ASSUNTO, BLACKLIST, DATA from MSG_DADOS_DETALHES order by MSG_DADOS"),
            (std::vector<std::vector<std::string>>{
                {"Cliente", "spam@exemplo.COM", "Pedido 12", "True", "14/12/2026 10:30:00"},
                {"Cliente", "cliente@exemplo.com", "Pedido 12", "False", "14/12/2026 10:30:00"}}));
  // One event, for the second message. The blacklisted one is still stored and its recipient still
  // pending; just the event is missing.
  EXPECT_EQ(Sql("select MSG_DADOS from MSG_EVENTOS"),
            (std::vector<std::vector<std::string>>{{Cells(good.out).at(0).at(0)}}));
  EXPECT_EQ(Sql("select distinct STATUS from MSG_USUARIOS"), (std::vector<std::vector<std::string>>{{"P"}}));

  // The received list of a user, pending (0) and read (1), with the e-mail rowset.
  HostRun pending = System("--group ADMIN call kuvsystem.messenger.email.receivedlist USER=maria STATUS=0");
  ASSERT_EQ(pending.code, 0) << pending.err;
  EXPECT_EQ(Cells(pending.out).size(), 2u) << pending.out;
  // Each e-mail rowset holds the subject and the date; the list asks for no body.
  const std::string emails = pending.out.substr(pending.out.find("EMAIL:\n"));
  EXPECT_NE(emails.find("| Pedido 12 | 14/12/2026 10:30:00 | NULL | (rowset)"), std::string::npos) << emails;
  // Moves one of the two messages to E, which the list counts as read, so each status then gives
  // one row. Another user, joao, gets none.
  Sql("update MSG_USUARIOS set STATUS = 'E' where MSG_DADOS = " + Cells(good.out).at(0).at(0));
  EXPECT_EQ(Cells(System("--group ADMIN call kuvsystem.messenger.email.receivedlist USER=maria STATUS=1").out).size(), 1u);
  EXPECT_EQ(Cells(System("--group ADMIN call kuvsystem.messenger.email.receivedlist USER=maria STATUS=0").out).size(), 1u);
  EXPECT_EQ(Cells(System("--group ADMIN call kuvsystem.messenger.email.receivedlist USER=joao STATUS=0").out).size(), 0u);
}

// The rows of a rowset in its saved text.
std::unique_ptr<TkuvRecordset> SavedRows(const std::string& text) {
  // Leaves the rowset on its first row, so callers can read values at once. It also opens a rowset
  // nested in a field, whose value is the same saved text.
  auto rows = std::make_unique<TkuvRecordset>();
  TMemoryStream saved(text);
  rows->LoadFromStream(saved, true);
  rows->First();
  return rows;
}

// A stored e-mail read back with and without its body and attachments.
TEST_F(ReceivedMessages, AStoredEmailGivesItsBodyAndAttachmentsWhenAsked) {
  WriteFileAtomic(folder_ + "/mail.eml",
                  "From: Cliente <cliente@exemplo.com>\r\nTo: loja@exemplo.com\r\nSubject: Pedido 13\r\n"
                  "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"XX\"\r\n\r\n"
                  "--XX\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>Segue a nota</p>\r\n"
                  "--XX\r\nContent-Type: application/octet-stream; name=\"nota.bin\"\r\n"
                  "Content-Disposition: attachment; filename=\"nota.bin\"\r\n"
                  "Content-Transfer-Encoding: base64\r\n\r\nAP8NCg==\r\n--XX--\r\n");
  // Runs the same message with both flags on and then both off; the flags change what is filled
  // in, not the shape of the row.
  for (const bool load : {true, false}) {
    const std::string flag = load ? "true" : "false";
    HostRun r = System("call kuvsystem.messenger.email.toemail --stream DADOS=" + folder_ + "/mail.eml CARREGAR_CORPO=" +
                       flag + " CARREGAR_ANEXOS=" + flag + " --save EMAIL=" + folder_ + "/email");
    ASSERT_EQ(r.code, 0) << r.err;
    auto email = SavedRows(ReadFileBytes(folder_ + "/email"));
    ASSERT_EQ(email->RecordCount(), 1) << load;
    EXPECT_EQ(email->GetValue("SUBJECT").ToString(), "Pedido 13");
    const Variant body = email->GetValue("BODY");
    // The field holds a loadable rowset in both cases; without attachments it has the fields and
    // no rows, so it can be opened without a check for null.
    auto attachments = SavedRows(email->GetValue("ATTACHMENTS").ToString());
    if (load) {
      EXPECT_EQ(body.ToString(), "<p>Segue a nota</p>");
      ASSERT_EQ(attachments->RecordCount(), 1);
      EXPECT_EQ(attachments->GetValue("NAME").ToString(), "nota.bin");
      // Four bytes, the first of them zero, hence the explicit length. The final line break
      // belongs to the attachment and must survive the decoding.
      EXPECT_EQ(attachments->GetValue("STREAM").ToString(), std::string("\x00\xff\r\n", 4));
    } else {
      EXPECT_EQ(body.ToString(), "");  // null in the row; the saved rowset keeps an empty memo
      EXPECT_EQ(attachments->RecordCount(), 0);
    }
  }
}

TEST_F(ReceivedMessages, AFailingEventIsUndoneAndRecordedWhileTheCallSucceeds) {
  // The interface library's variant whose event fails.
  std::string source = ReadFileBytes(KUVSYSTEM_INTERFACES);
  const std::string event = "insert into MSG_EVENTOS (MSG_DADOS, DATA) values (:MSG_DADOS, current_timestamp)";
  // The statement must stand in the source exactly as written here. Should it be reworded, the
  // test stops with this message instead of an exception from replace.
  ASSERT_NE(source.find(event), std::string::npos);
  // The good insert stays in front of the failing one, so there is work of the event to undo when
  // the second statement fails.
  source.replace(source.find(event), event.size(),
                 event + ";\ninsert into MSG_SEM_TABELA values (1)");
  WriteFileAtomic(folder_ + "/kuvsystem.txt", source);
  // Compiles the changed source over the test folder's own kuvsystem.kuv, which the following host
  // run loads. A nonzero status means that it did not build.
  ASSERT_EQ(std::system((std::string(KUVINTF_PATH) + " build -o " + folder_ + "/kuvsystem.kuv " + folder_ +
                         "/kuvsystem.txt >/dev/null").c_str()),
            0);
  HostRun r = Receive("cliente@exemplo.com");
  ASSERT_EQ(r.code, 0) << r.err;
  // The message names the table that failed (its text spans lines: the statement follows).
  EXPECT_EQ(Sql("select STATUS, position('MSG_SEM_TABELA' in MSG) > 0 from MSG_USUARIOS"),
            (std::vector<std::vector<std::string>>{{"X", "True"}}));
  EXPECT_EQ(One("select count(*) from MSG_EVENTOS"), "0");        // the event's insert was undone
  EXPECT_EQ(One("select count(*) from MSG_DADOS_DETALHES"), "1");  // the work before it stays
}

TEST_F(ReceivedMessages, ACorruptMessageFailsTheCallAndLeavesNothing) {
  // The length is given because the first byte is zero.
  WriteFileAtomic(folder_ + "/mail.eml", std::string("\x00\x01\x02", 3));
  // The type in any case: the message is read as a received e-mail, which fails.
  HostRun r = System("--group ADMIN call kuvsystem.messenger.queue.save TYPE=Email_Received --stream MESSAGE=" + folder_ +
                     "/mail.eml --rowset USERS=" + Users());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("Mensagem MIME inválida"), std::string::npos) << r.err;
  // The call as a whole is undone: no message row may stay behind for a text that could not be
  // read.
  EXPECT_EQ(One("select count(*) from MSG_DADOS"), "0");
}

TEST_F(Messenger, TheOldSettingsMoveOnceIntoTheAccountTable) {
  WriteFileAtomic(folder_ + "/kuvMessenger.ini", "[Email]\r\nSSLMode=1\r\n");
  // The customer-service settings: the inbox's accounts as a saved rowset, and two of the copied settings.
  const std::string inbox = ReadFileBytes(Inbox({"LOJA@Exemplo.com", "outro@exemplo.com"}));
  // The rows disagree in case and hold texts that are no numbers on purpose of the checks below.
  // The first inbox row matches the SMTP account once case is ignored; the second has no
  // counterpart.
  Statements(
      {"insert into MSG_CONFIG_SMTP values (true, 'Loja', 'LOJA@Exemplo.com', 'segredo1', 'SMTP.Exemplo.com', '587')",
       "insert into MSG_CONFIG_SENDERS values (1, false, 'Filial 1', 'f1@exemplo.com', 'segredo2', 'smtp.f1.com', '25')",
       "insert into IFILIAIS (FILIAL, NOME) values (1, 'Matriz')",
       "insert into MSG_CONFIG_POP3 values ('loja@exemplo.com', 'segredo3', 'POP.Exemplo.com', 'abc', true, false, "
       "'02/01/2026', 'x')",
       "insert into MSG_CONFIG_POP3 values ('Outro@exemplo.com', 'segredo4', 'pop.outro.com', '110', false, true, "
       "'nada', '7')",
       "insert into CONFIGURACOES (OBJECT_NAME, PARAM_LEVEL, PARAM_NAME, PARAM_VALUE_DATA) values ('VRQ', 0, "
       "'IBX_ACCOUNTS', x'" + Hex(inbox) + "')",
       "insert into CONFIGURACOES (OBJECT_NAME, PARAM_LEVEL, PARAM_NAME, PARAM_VALUE) values ('VRQ', 0, "
       "'CRM_TIPO_CHAMADO', 'Suporte')",
       "insert into CONFIGURACOES (OBJECT_NAME, PARAM_LEVEL, PARAM_NAME, PARAM_VALUE) values ('VRQ_EMAIL', 0, "
       "'IBX_TEMPLATE_SIGN', 'Atenciosamente')"});
  HostRun first = System("--group ADMIN call kuvsystem.messenger.accounts.migrationoldconfig");
  ASSERT_EQ(first.code, 0) << first.err;
  const std::string accounts =
      "select NAME, EMAIL, PASSWORD, SERVER_OUTPUT, SERVER_OUTPUT_SSL, SERVER_OUTPUT_CRYPT, SERVER_OUTPUT_PORT, "
      "SERVER_OUTPUT_SSL_VERSION, DEFAULT_ACCOUNT, SERVER_INPUT, SERVER_INPUT_PORT, SERVER_INPUT_SSL, "
      "SERVER_INPUT_COPY, SERVER_INPUT_COPY_DAYS, SERVER_INPUT_BOXS from KUVSYS_EMAILS_ACCOUNT order by 1";
  auto rows = Sql(accounts);
  // Four old rows make three accounts: the SMTP row and the first POP3 row share an address and
  // are merged, the branch sender and the second POP3 row stand alone.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Filial 1", "f1@exemplo.com", "segredo2", "smtp.f1.com", "False", "0",
                                               "25", "5", "False", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"}));
  // The merged account keeps the SMTP password, and addresses and servers are in lower case. The
  // port 'abc' becomes 995 on this SSL inbox and the days 'x' become 0. SSLMode=1 shows as version
  // 5, also in the branch's row, though that one uses no SSL.
  EXPECT_EQ(rows[1], (std::vector<std::string>{"Loja", "loja@exemplo.com", "segredo1", "smtp.exemplo.com", "True", "3",
                                               "587", "5", "True", "pop.exemplo.com", "995", "True", "False", "0",
                                               "INBOX"}));
  // An account made from an inbox alone is named by the address as it was spelled, while EMAIL is
  // in lower case. Its sending fields stay null, and the numeric texts '110' and '7' are kept.
  EXPECT_EQ(rows[2], (std::vector<std::string>{"Outro@exemplo.com", "outro@exemplo.com", "segredo4", "NULL", "NULL",
                                               "NULL", "NULL", "NULL", "NULL", "pop.outro.com", "110", "False", "True",
                                               "7", "INBOX"}));
  EXPECT_EQ(One("select A.EMAIL from IFILIAIS F join KUVSYS_EMAILS_ACCOUNT A using (KUVSYS_EMAIL_ACCOUNT)"),
            "f1@exemplo.com");
  EXPECT_EQ(Sql("select OBJECT_NAME, PARAM_NAME, PARAM_VTYPE from CONFIGURACOES where PARAM_VTYPE = 32 "
                "order by PARAM_NAME"),
            (std::vector<std::vector<std::string>>{{"TITULOS_RECEBER", "BOLETO_EMAILS_FILIAIS", "32"},
                                                   {"VRQ", "CRM_FILIAIS", "32"},
                                                   {"NFE", "NFE_EMAILS_FILIAIS", "32"}}));
  // Looks the key up by address, as the database assigns the keys and the expected rows can't hold
  // fixed numbers.
  auto key = [&](const std::string& email) {
    return One("select KUVSYS_EMAIL_ACCOUNT from KUVSYS_EMAILS_ACCOUNT where EMAIL = '" + email + "'");
  };
  const std::string branch = key("f1@exemplo.com");
  EXPECT_EQ(SavedSetting("NFE_EMAILS_FILIAIS"),
            (SettingRows{{{"FILIAL", "1"}, {"KUVSYS_EMAIL_ACCOUNT", branch}, {"TEMPLATE_EMISSAO", ""},
                          {"TEMPLATE_CORRECAO", ""}, {"TEMPLATE_CANCELAMENTO", ""}}}));
  EXPECT_EQ(SavedSetting("BOLETO_EMAILS_FILIAIS"),
            (SettingRows{{{"FILIAL", "1"}, {"KUVSYS_EMAIL_ACCOUNT", branch}, {"TEMPLATE", ""}}}));
  // One branch row of no branch, with the account of the inbox's first address (compared in lower case).
  EXPECT_EQ(SavedSetting("CRM_FILIAIS"),
            (SettingRows{{{"FILIAL", ""}, {"KUVSYS_EMAIL_ACCOUNT", key("loja@exemplo.com")}, {"CRM_ORIGEM_CHAMADO", ""},
                          {"CRM_TIPO_CHAMADO", "Suporte"}, {"CRM_NOTIFICAR_ABERTURA_CHAMADO", ""},
                          {"CRM_TEMPLATE_NOTIFICACAO_ABERTURA", ""}, {"IBX_TEMPLATE_SIGN", "Atenciosamente"},
                          {"CRM_ANEXAR_RESPOSTAS", ""}}}));
  // A snapshot of the whole table, old settings included, so the second run is caught if it adds,
  // changes or removes a row.
  const std::string settings = Host("script QUILLOMAR \"select * from CONFIGURACOES order by 1\"").out;

  HostRun second = System("--group ADMIN call kuvsystem.messenger.accounts.migrationoldconfig");
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_EQ(Sql(accounts), rows);
  EXPECT_EQ(Host("script QUILLOMAR \"select * from CONFIGURACOES order by 1\"").out, settings);
}

TEST_F(Messenger, WithoutAnSslModeOnlyTheRowsThatTheOldSettingsHoldAreWritten) {
  // No kuvMessenger.ini: SSLMode reads 0. No branch senders; an inbox address that no account has.
  const std::string inbox = ReadFileBytes(Inbox({"ninguem@exemplo.com"}));
  Statements({"insert into MSG_CONFIG_SMTP values (false, 'Loja', 'loja@exemplo.com', 'segredo1', 'smtp.exemplo.com', '25')",
              "insert into CONFIGURACOES (OBJECT_NAME, PARAM_LEVEL, PARAM_NAME, PARAM_VALUE_DATA) values ('VRQ', 0, "
              "'IBX_ACCOUNTS', x'" + Hex(inbox) + "')"});
  HostRun r = System("--group ADMIN call kuvsystem.messenger.accounts.migrationoldconfig");
  ASSERT_EQ(r.code, 0) << r.err;
  // With SSLMode 0 the version is 2, where the test above gets 5 from mode 1; SSL itself follows
  // the old row's own flag, false here.
  EXPECT_EQ(Sql("select SERVER_OUTPUT_SSL, SERVER_OUTPUT_CRYPT, SERVER_OUTPUT_SSL_VERSION, DEFAULT_ACCOUNT "
                "from KUVSYS_EMAILS_ACCOUNT"),
            (std::vector<std::vector<std::string>>{{"False", "0", "2", "True"}}));
  // The two settings per branch are missing because there are no branch senders. The
  // customer-service one is written all the same, with an empty account, since an inbox setting
  // exists.
  EXPECT_EQ(Sql("select PARAM_NAME from CONFIGURACOES where PARAM_VTYPE = 32"),
            (std::vector<std::vector<std::string>>{{"CRM_FILIAIS"}}));
  EXPECT_EQ(SavedSetting("CRM_FILIAIS"),
            (SettingRows{{{"FILIAL", ""}, {"KUVSYS_EMAIL_ACCOUNT", ""}, {"CRM_ORIGEM_CHAMADO", ""},
                          {"CRM_TIPO_CHAMADO", ""}, {"CRM_NOTIFICAR_ABERTURA_CHAMADO", ""},
                          {"CRM_TEMPLATE_NOTIFICACAO_ABERTURA", ""}, {"IBX_TEMPLATE_SIGN", ""},
                          {"CRM_ANEXAR_RESPOSTAS", ""}}}));
}

TEST_F(Messenger, TheConfigurationStaysInsideTheServerAndNoAnswerHoldsAPassword) {
  Sql("insert into MSG_CONFIG_POP3 (USER_NAME, PASSWORD, SERVER, PORT) values ('loja@exemplo.com', 'segredo', "
      "'pop.exemplo.com', '995')");
  HostRun config = System("call KUVSYSTEM.MESSENGER.GetConfig");
  EXPECT_EQ(config.code, 1);
  // The error repeats the method's name in the caller's spelling. The refusal concerns calls from
  // outside, as the next call works without the caller seeing the configuration.
  EXPECT_EQ(config.err, "Acesso negado: KUVSYSTEM.MESSENGER.GetConfig só pode ser chamado por outro método\n");
  HostRun accounts = System("call kuvsystem.messenger.getaccountreceivelist");
  ASSERT_EQ(accounts.code, 0) << accounts.err;
  // Compares the complete output, so an added column would fail. The title is padded to the 16
  // characters of the address.
  EXPECT_EQ(accounts.out, "EMAIL           \n----------------\nloja@exemplo.com\n");
  EXPECT_EQ(accounts.out.find("segredo"), std::string::npos);
  // The database holds the passwords: its owner's only, again at every opening.
  const std::string database = folder_ + "/data/quillomar.fdb";
  // Opens the file to other users first; the next call must open the database and set the mode
  // back.
  ASSERT_EQ(chmod(database.c_str(), 0644), 0);
  ASSERT_EQ(System("call kuvsystem.messenger.getaccountreceivelist").code, 0);
  struct stat st;
  ASSERT_EQ(stat(database.c_str(), &st), 0);
  // The mask drops the file type bits from st_mode and keeps the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
