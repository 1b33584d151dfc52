// The report scheduler through kuvhost, set up and run as README says (a
// scheduler user in group AGENDADOR with a password file, the recipients'
// groups with their data filters): the due schedules the sample database
// seeds (samples/schema/relatorios_agenda.sql) rendered once per recipient
// group, each with its group's data filter, and delivered as stored
// results, files and e-mails (sent by `kuvhost send-mail` to a mail server
// of the test's own on 127.0.0.1), each schedule's state kept by the host's
// transactions.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <map>
#include <set>
#include <thread>

#include "host/host.h"
#include "platform/mail/mime_message.h"
#include "platform/os/file_listing.h"
#include "platform/os/named_mutex.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "platform/values/number_format.h"
#include "reports/schedule/schedule_run.h"
#include "host/serve_process_for_tests.h"
#include "tests/e2e/kuvhost_fixture.h"
#include "tests/e2e/smtp_sink.h"

namespace kuv {
namespace {

// The scheduler's page of the reference (docs/scheduler.md), word for word:
// the set-up, the settings it adds to kuvserver.ini, and the two command
// lines run regularly. They run here in the program folder, with kuvhost on
// the PATH, as an operator runs them there; a test checks the page still
// shows them so.
const char* const kDocsSetUp =
    "(umask 077; printf '%s\\n' \"$SCHEDULER_PASSWORD\" > scheduler.pw)\n"
    "kuvhost user add SYSTEM --group AGENDADOR < scheduler.pw\n"
    "kuvhost group add VENDAS --filter \"quillomar_std_filter=cliente.uf = 'SP'\"\n"
    "kuvhost group add COMPRAS --filter \"quillomar_std_filter=cliente.uf = 'SP'\"\n"
    "kuvhost group add GERENCIA --filter \"quillomar_std_filter=cliente.uf = 'RJ'\"\n";
const char* const kDocsSettings = "[REPORTS]\nSCHEDULE_PASSWORD_FILE=scheduler.pw\n";
const char* const kDocsProcess =
    "kuvhost --user SYSTEM --group AGENDADOR --lib libkuvsystem.so --lib libkuvreports.so call "
    "kuvreports.reports.processschedule";
const char* const kDocsSendMail = "kuvhost --lib libkuvsystem.so send-mail";
// What cron runs without a server, and beside one (its address in SERVER),
// and the line that makes schedule 4 recur weekly.
const char* const kDocsCron =
    "flock -n kuvhost.cron -c 'kuvhost --user SYSTEM --group AGENDADOR --lib libkuvsystem.so --lib libkuvreports.so "
    "call kuvreports.reports.processschedule; kuvhost --user SYSTEM --group AGENDADOR --lib libkuvsystem.so --lib "
    "libkuvreports.so call kuvreports.viewlets.processschedule; kuvhost --lib libkuvsystem.so send-mail'";
const char* const kDocsServedProcess =
    "kuvhost --server \"$SERVER\" --user SYSTEM --password-file scheduler.pw call kuvreports.reports.processschedule";
const char* const kDocsServed =
    "kuvhost --server \"$SERVER\" --user SYSTEM --password-file scheduler.pw call kuvreports.reports.processschedule\n"
    "kuvhost --server \"$SERVER\" --user SYSTEM --password-file scheduler.pw call kuvreports.viewlets.processschedule\n"
    "kuvhost --server \"$SERVER\" --user SYSTEM --password-file scheduler.pw call kuvsystem.mail.send\n";
// The status line and the recurrence beside a server: an administrator's
// pass-through scripts.
const char* const kDocsServedAdmin =
    "kuvhost --server \"$SERVER\" --user admin --password-file admin.pw call kuvsystem.direct.passthrough "
    "DATASOURCE=QUILLOMAR SCRIPT=\"select RELATORIOS_AGENDA, ENTREGA, STATUS, ERRO from RELATORIOS_AGENDA\"\n"
    "kuvhost --server \"$SERVER\" --user admin --password-file admin.pw call kuvsystem.direct.passthrough "
    "DATASOURCE=QUILLOMAR SCRIPT=\"update RELATORIOS_AGENDA set STATUS = 'P', PROXIMA = dateadd(7 day to current_date) "
    "where RELATORIOS_AGENDA = 4 and STATUS = 'F'\"\n";
const char* const kDocsRecur =
    "kuvhost script QUILLOMAR \"update RELATORIOS_AGENDA set STATUS = 'P', PROXIMA = dateadd(7 day to current_date) "
    "where RELATORIOS_AGENDA = 4 and STATUS = 'F'\"";

// The sample database's schedules, keyed in the order it seeds them.
enum TSampleSchedule { kStored = 1, kOnce, kFile, kPdfMail, kHtmlMail, kBadAttachment, kTemplate, kSecondGroupFails };

class ReportSchedule : public KuvSystem {
 protected:
  void SetUp() override {
    KuvSystem::SetUp();
    InstallMetadata(MDMETA_FOLDER);
    InstallReportSamples();
    // The libraries beside the program, as installed.
    for (const char* library : {KUVSYSTEM_PATH, KUVREPORTS_PATH}) {
      const std::string path(library);
      ASSERT_EQ(symlink(path.c_str(), (folder_ + path.substr(path.rfind('/'))).c_str()), 0);
    }
    WriteFileAtomic(folder_ + "/kuvserver.ini", ReadFileBytes(folder_ + "/kuvserver.ini") + kDocsSettings);
    HostRun setUp = Operator(kDocsSetUp);
    ASSERT_EQ(setUp.code, 0) << setUp.err;
    AddUser("ana", "VENDAS", "ana@exemplo.com", "senha-ana");
    AddUser("bia", "VENDAS", "bia@exemplo.com", "senha-bia");
    AddUser("caio", "COMPRAS", "caio@exemplo.com", "senha-caio");
    AddUser("rui", "GERENCIA", "rui@exemplo.com", "senha-rui");
    AddUser("ze", "GERENCIA", "", "senha-ze");
  }
  // Command lines run by a shell in the program folder, kuvhost on the PATH.
  HostRun Operator(const std::string& lines) {
    const int status = std::system(OperatorCommand(lines, "lines").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(folder_ + "/lines.out"), Slurp(folder_ + "/lines.err")};
  }
  // The same, left running: its shell becomes the last line's command
  // (exec), for a test to signal it; output in name.out and name.err.
  std::unique_ptr<TTestProcess> Started(const std::string& lines, const std::string& name) {
    const size_t last = lines.rfind('\n', lines.size() - 2);
    const size_t at = last == std::string::npos ? 0 : last + 1;
    return std::make_unique<TTestProcess>(OperatorCommand(lines.substr(0, at) + "exec " + lines.substr(at), name));
  }
  std::string OperatorCommand(const std::string& lines, const std::string& name) {
    WriteFileAtomic(folder_ + "/" + name + ".sh", "set -e\ncd " + folder_ + "\n" + lines);
    std::string programs(KUVHOST_PATH);
    programs.resize(programs.rfind('/'));
    return "env PATH=" + programs + ":$PATH SCHEDULER_PASSWORD=" + kPassword + " KUV_PROGRAM_PATH=" + folder_ +
           "/broker ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 bash " + folder_ + "/" + name + ".sh >" +
           folder_ + "/" + name + ".out 2>" + folder_ + "/" + name + ".err";
  }
  void AddUser(const std::string& name, const std::string& group, const std::string& recipient,
               const std::string& password) {
    WriteFileAtomic(folder_ + "/senha", password + "\n");
    HostRun r = Host("user add " + name + " --group " + group + (recipient.empty() ? "" : " --recipient " + recipient) +
                     " <" + folder_ + "/senha");
    ASSERT_EQ(r.code, 0) << r.err;
  }
  HostRun Reports(const std::string& caller, const std::string& group, const std::string& args) {
    return System("--lib " + std::string(KUVREPORTS_PATH) + " --user " + caller + " --group " + group + " " + args);
  }
  HostRun Process() { return Operator(kDocsProcess); }
  void Sql(const std::string& sql) {
    HostRun r = Host("script QUILLOMAR \"" + sql + "\"");
    ASSERT_EQ(r.code, 0) << sql << "\n" << r.err;
  }
  std::vector<std::vector<std::string>> Rows(const std::string& select) {
    std::unique_ptr<TkuvRecordset> rows = HostRows("script QUILLOMAR \"" + select + "\"");
    std::vector<std::vector<std::string>> found;
    for (rows->First(); !rows->Eof(); rows->Next()) {
      found.emplace_back();
      for (int32_t i = 0; i < rows->FieldCount(); ++i)
        found.back().push_back(rows->IsNull(i) ? "" : rows->GetValueByIndex(i).ToString());
    }
    return found;
  }
  std::string State(int key) {
    return Rows("select STATUS || coalesce(':' || ERRO, '') from RELATORIOS_AGENDA where RELATORIOS_AGENDA = " +
                std::to_string(key))
        .at(0)
        .at(0);
  }
  // A schedule of its own (an HTML mail unless told), with its recipients
  // (kind and text); answers its key.
  int AddSchedule(const std::string& description, const std::vector<std::pair<int, std::string>>& recipients,
                  int delivery = 3) {
    Sql("insert into RELATORIOS_AGENDA (GUID, ENTREGA, DESCRICAO, BODYTEXT) values "
        "('{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E01}', " + std::to_string(delivery) + ", '" + description + "', 'Oi')");
    const int key = std::stoi(Rows("select max(RELATORIOS_AGENDA) from RELATORIOS_AGENDA").at(0).at(0));
    for (const auto& [kind, text] : recipients)
      Sql("insert into RELATORIOS_AGENDA_USUARIOS (RELATORIOS_AGENDA, TIPO_GU, GRUPO_USUARIO) values (" +
          std::to_string(key) + ", " + std::to_string(kind) + ", '" + text + "')");
    return key;
  }
  // The default account, sending to the sink.
  void Account(const TSmtpSink& sink) {
    Sql("delete from KUVSYS_EMAILS_ACCOUNT");
    Sql("insert into KUVSYS_EMAILS_ACCOUNT (NAME, EMAIL, PASSWORD, SERVER_OUTPUT, SERVER_OUTPUT_PORT, "
        "SERVER_OUTPUT_SSL, DEFAULT_ACCOUNT) values ('Loja', 'envio@exemplo.com.br', '', '127.0.0.1', '" +
        std::to_string(sink.Port()) + "', false, true)");
  }
  // The mails README's send-mail hands to a sink through the default account.
  std::vector<TSmtpDelivery> SendMail(int expectedCode = 0, const TSmtpSinkOptions& options = {}) {
    TSmtpSink sink(options);
    Account(sink);
    HostRun sent = Operator(kDocsSendMail);
    EXPECT_EQ(sent.code, expectedCode) << sent.out << sent.err;
    return sink.Deliveries();
  }
  // The lines of the trace files of a log.
  std::string TraceOf(const std::string& log) {
    std::string text;
    for (const std::string& file : ListFiles(folder_ + "/trace", "broker" + log + "_*.txt")) text += Trace(file);
    return text;
  }
  static std::vector<TMailMessage> WithSubject(const std::vector<TSmtpDelivery>& deliveries, const std::string& subject,
                                               std::vector<std::vector<std::string>>* to = nullptr) {
    std::vector<TMailMessage> found;
    for (const TSmtpDelivery& delivery : deliveries) {
      TMailMessage mail = ReadMimeMessage(delivery.Message);
      if (mail.Subject != subject) continue;
      if (to) to->push_back(delivery.To);
      found.push_back(std::move(mail));
    }
    return found;
  }

  static constexpr const char* kPassword = "agenda-S3creta";
  // The addresses the sample template mailing reaches: its recipient rui's
  // group's customers who bought.
  static constexpr const char* kRjBuyersEmails =
      "select distinct c.EMAIL from CLIENTE c join VENDA v on v.CLIENTE = c.CLIENTE where c.UF = 'RJ'";
};

TEST(SchedulerPage, ShowsTheCommandsTheseTestsRun) {
  const char* source = std::getenv("KUV_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::string page = ReadFileBytes(std::string(source) + "/docs/scheduler.md");
  for (const char* shown : {kDocsSetUp, kDocsSettings})
    EXPECT_NE(page.find(shown), std::string::npos) << shown;
  for (const std::string lines : {kDocsProcess, kDocsSendMail, kDocsCron, kDocsServed, kDocsServedAdmin, kDocsRecur})
    EXPECT_NE(page.find(lines.ends_with('\n') ? lines : lines + "\n"), std::string::npos) << lines;
}

TEST_F(ReportSchedule, OnlyItsOwnBusyLockLeavesEveryScheduleUntouched) {
  const std::vector<std::vector<std::string>> due{{"P"}};
  ASSERT_EQ(Rows("select distinct STATUS from RELATORIOS_AGENDA"), due);
  {
    TMutex lock(Reports::ScheduleLockName(folder_ + "/"));
    lock.Acquire();
    const auto start = std::chrono::steady_clock::now();
    HostRun r = Process();
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    lock.Release();
  }
  EXPECT_EQ(Rows("select distinct STATUS from RELATORIOS_AGENDA"), due);
  EXPECT_TRUE(Rows("select RELATORIOS_PROC from RELATORIOS_PROC").empty());
  // Only the scheduler's user and administrators run it.
  HostRun refused = Reports("ana", "VENDAS", "call kuvreports.reports.processschedule");
  EXPECT_NE(refused.code, 0);
  EXPECT_NE(refused.err.find("Acesso negado: reports.processschedule"), std::string::npos) << refused.err;
  EXPECT_EQ(Rows("select distinct STATUS from RELATORIOS_AGENDA"), due);

  // Runs of other installations (another program folder's lock, and the
  // lock's bare name) do not hold this installation's run back: it goes on
  // meanwhile, as each test's run in its own folder goes on beside others.
  TMutex otherFolder(Reports::ScheduleLockName(folder_ + "-outra/"));
  TMutex bareName(Reports::kScheduleLockName);
  otherFolder.Acquire();
  bareName.Acquire();
  HostRun beside = Process();
  bareName.Release();
  otherFolder.Release();
  ASSERT_EQ(beside.code, 0) << beside.err;
  EXPECT_EQ(State(kStored), "F");
}

TEST_F(ReportSchedule, DeliversStoredResultsFilesAndMail) {
  // The subject folds accented letters away (the sample rows are plain ASCII).
  Sql("update RELATORIOS_AGENDA set DESCRICAO = 'Vendas Ação', BODYTEXT = 'Olá' where RELATORIOS_AGENDA = " +
      std::to_string(kPdfMail));
  HostRun r = Process();
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(State(kStored), "F");
  EXPECT_EQ(State(kOnce), "S");
  EXPECT_EQ(State(kFile), "F");
  EXPECT_EQ(State(kPdfMail), "F");
  EXPECT_EQ(State(kHtmlMail), "F");
  EXPECT_EQ(State(kBadAttachment), std::string("X:Nome de anexo inválido no agendamento: ../x"_w));
  EXPECT_EQ(State(kTemplate), "F");
  EXPECT_EQ(State(kSecondGroupFails).substr(0, 2), "X:") << State(kSecondGroupFails);

  // The stored results: one per rendering, the copy for the starter, the
  // one-off schedule's two filters (rui renders with his group GERENCIA),
  // the template document's.
  const auto results = Rows("select RELATORIOS_PROC, RELATORIOS_AGENDA, FORMATO from RELATORIOS_PROC order by 1");
  ASSERT_EQ(results.size(), 5u);
  EXPECT_EQ(results[0], (std::vector<std::string>{"1", std::to_string(kStored), "gmprint"}));
  EXPECT_EQ(results[1][1], std::to_string(kStored));
  for (size_t i = 2; i < 4; ++i) EXPECT_EQ(results[i][1], std::to_string(kOnce));
  EXPECT_EQ(results[4][1], std::to_string(kTemplate));
  // Readable by a recipient, the starter and ADMIN only; the bytes as stored.
  const std::string get = "call kuvreports.reports.getscheduled ID=1 SCHEDULE_ID=" + std::to_string(kStored);
  HostRun asAna = Reports("ana", "VENDAS", get + " --save data=" + folder_ + "/got");
  ASSERT_EQ(asAna.code, 0) << asAna.err;
  EXPECT_GT(ReadFileBytes(folder_ + "/got").size(), 100u);
  EXPECT_EQ(Reports("caio", "COMPRAS", get).code, 0);
  HostRun other = Reports("rui", "GERENCIA", get);
  EXPECT_NE(other.code, 0);
  EXPECT_NE(other.err.find(std::string("Resultado não encontrado"_w).substr(0, 9)), std::string::npos) << other.err;

  // The file under the delivery root beside the program.
  const std::string pdfFile = folder_ + "/EReports/unamed.pdf";
  ASSERT_TRUE(FileExists(pdfFile));
  EXPECT_EQ(ReadFileBytes(pdfFile).substr(0, 5), "%PDF-");
  EXPECT_EQ(std::system(("pdfinfo " + pdfFile + " >/dev/null 2>&1").c_str()), 0);

  // The mails, sent through the default account.
  const std::vector<TSmtpDelivery> deliveries = SendMail();
  std::vector<std::vector<std::string>> to;
  const std::vector<TMailMessage> pdfMails = WithSubject(deliveries, "Relatorio Vendas Aao", &to);
  ASSERT_EQ(pdfMails.size(), 1u);
  const TMailMessage& pdfMail = pdfMails[0];
  EXPECT_EQ(to[0], (std::vector<std::string>{"ana@exemplo.com", "bia@exemplo.com"}));
  EXPECT_EQ(pdfMail.From.Email, "envio@exemplo.com.br");
  ASSERT_EQ(pdfMail.To.size(), 2u);
  ASSERT_EQ(pdfMail.Attachments.size(), 2u);
  EXPECT_EQ(pdfMail.Attachments[0].Name, "relatorio.pdf");
  EXPECT_EQ(pdfMail.Attachments[1].Bytes, "a;b;c");
  WriteFileAtomic(folder_ + "/mail.pdf", pdfMail.Attachments[0].Bytes);
  EXPECT_EQ(std::system(("pdfinfo " + folder_ + "/mail.pdf >/dev/null 2>&1").c_str()), 0);
  to.clear();
  const std::vector<TMailMessage> htmlMails = WithSubject(deliveries, "Mensal", &to);
  ASSERT_EQ(htmlMails.size(), 1u);
  EXPECT_EQ(to[0], std::vector<std::string>{"rui@exemplo.com"});
  EXPECT_NE(htmlMails[0].Html.find("Oi &lt;b&gt;"), std::string::npos);
  // The failing schedule mailed its first group only: its third never went out.
  to.clear();
  EXPECT_EQ(WithSubject(deliveries, "Segundo grupo falha", &to).size(), 1u);
  EXPECT_EQ(to, (std::vector<std::vector<std::string>>{{"rui@exemplo.com"}}));
}

// A template document mailed per record: each customer who bought gets their
// own page at the address the receiver expression reads from their record,
// within the data filter of the schedule's recipient (rui of GERENCIA: RJ).
TEST_F(ReportSchedule, ATemplateDocumentMailsEachRecordItsOwnPage) {
  HostRun r = Process();
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(State(kTemplate), "F");
  EXPECT_EQ(Rows("select FORMATO from RELATORIOS_PROC where RELATORIOS_AGENDA = " + std::to_string(kTemplate)),
            (std::vector<std::vector<std::string>>{{"html"}}));

  std::set<std::string> expected;
  for (const auto& row : Rows(kRjBuyersEmails)) expected.insert(row.at(0));
  ASSERT_FALSE(expected.empty());
  std::vector<std::vector<std::string>> to;
  const std::vector<TMailMessage> notices = WithSubject(SendMail(), "Aviso", &to);
  std::set<std::string> mailed;
  for (size_t i = 0; i < notices.size(); ++i) {
    ASSERT_EQ(to[i].size(), 1u);
    mailed.insert(to[i][0]);
    EXPECT_NE(notices[i].Html.find("mailto:" + to[i][0] + "\""), std::string::npos) << to[i][0];
  }
  EXPECT_EQ(mailed, expected);
}

// What a run did, as the host's journal keeps it (the run in a host in this
// process, whose journal outlives the call): each group's data filter shown
// while its report renders, in order, and the state calls. The one-off
// schedule is suspended after each of its three groups; the failing
// schedule's second group (GERENCIA's filter) rendered and its third
// (VENDAS) never did.
TEST_F(ReportSchedule, TheJournalShowsEachGroupsFilterAndCountsTheStateCalls) {
  setenv("KUV_PROGRAM_PATH", (folder_ + "/broker").c_str(), 1);
  // Kept to the end of the process (its workstation log is ended when the
  // process ends): unloading the report library would strand what it keeps
  // for the life of the process (its method view list), which the leak
  // check would report.
  static THost* const host = new THost(THostOptions{"SYSTEM", "AGENDADOR", {}});
  host->LoadLibrary(KUVSYSTEM_PATH);
  host->LoadLibrary(KUVREPORTS_PATH);
  host->Call("kuvreports.reports.processschedule", THostValues{});
  const std::vector<THostJournalEntry> journal = host->Tasks().Journal("reports.processschedule");
  host->DataSources().ReleaseThread();  // the database is the kuvhost runs' below again
  unsetenv("KUV_PROGRAM_PATH");
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].Result, "OK");
  std::vector<std::string> steps;
  std::map<std::string, int32_t> calls;
  for (const THostStep& step : journal[0].Task.Steps) steps.push_back(step.Text);
  for (const THostCall& call : journal[0].Task.Calls) calls[call.Method] = call.Count;
  const std::string sp = "FILTER:cliente.uf = 'SP'", rj = "FILTER:cliente.uf = 'RJ'", none = "FILTER:";
  EXPECT_EQ(steps, (std::vector<std::string>{sp,                // kStored: VENDAS and caio of COMPRAS, one filter
                                             rj, sp,            // kOnce: rui with his group GERENCIA, VENDAS
                                             rj,                // kFile: rui's group
                                             sp,                // kPdfMail
                                             none,              // kHtmlMail (kBadAttachment renders nothing)
                                             rj,                // kTemplate: rui's group
                                             none, rj}));       // kSecondGroupFails
  const std::string agenda = "quillomar.relatorios_agenda.";
  EXPECT_EQ(calls[agenda + "ListaParaProcessar"], 1);
  EXPECT_EQ(calls[agenda + "iniciar"], 8);
  EXPECT_EQ(calls[agenda + "suspender"], 2);
  EXPECT_EQ(calls[agenda + "erro"], 2);  // kBadAttachment and kSecondGroupFails, once each (their states say X)
  EXPECT_EQ(calls[agenda + "finalizar"], 5);
  EXPECT_EQ(State(kOnce), "S");
  EXPECT_EQ(State(kBadAttachment).substr(0, 2), "X:");
  EXPECT_EQ(State(kSecondGroupFails).substr(0, 2), "X:");
}

// Only the schedules a test adds run: the samples are finished.
class OwnSchedules : public ReportSchedule {
 protected:
  void SetUp() override {
    ReportSchedule::SetUp();
    if (HasFatalFailure()) return;
    Sql("update RELATORIOS_AGENDA set STATUS = 'F'");
    // The totals below are written with the C locale's separators.
    WriteFileAtomic(folder_ + "/kuvserver.ini", ReadFileBytes(folder_ + "/kuvserver.ini") + "[SERVER]\nLOCALE=C\n");
  }
  // Each customer's sales total in a state (the fact's own condition leaves
  // cancelled sales out), as the report formats it.
  std::set<std::string> CustomerTotals(const std::string& uf) {
    std::unique_ptr<TkuvRecordset> rows =
        HostRows("script QUILLOMAR \"select sum(v.VALOR) from VENDA v join CLIENTE c on c.CLIENTE = v.CLIENTE "
                 "where c.UF = '" + uf + "' and v.SITUACAO <> 'Cancelada' group by v.CLIENTE\"");
    std::set<std::string> totals;
    for (rows->First(); !rows->Eof(); rows->Next()) totals.insert(FormatFloat("#,##0.00", rows->GetValueByIndex(0).ToDouble()));
    return totals;
  }
  // A delivered report (an HTML body, or a PDF's text) holds every customer
  // total of its state and none of the other state's.
  void ExpectOnlyState(const std::string& report, const std::string& uf, const std::string& what) {
    std::set<std::string> words;
    std::string word;
    for (char c : report + " ") {
      if (std::isspace(static_cast<unsigned char>(c)) || c == '<' || c == '>') {
        if (!word.empty()) words.insert(word);
        word.clear();
      } else {
        word += c;
      }
    }
    if (totals_.empty()) totals_ = {{"SP", CustomerTotals("SP")}, {"RJ", CustomerTotals("RJ")}};
    ASSERT_FALSE(totals_[uf].empty());
    for (const auto& [state, totals] : totals_)
      for (const std::string& total : totals)
        EXPECT_EQ(words.count(total), state == uf ? 1u : 0u) << what << ": " << state << " " << total;
  }
  std::string PdfText(const std::string& pdf) {
    WriteFileAtomic(folder_ + "/texto.pdf", pdf);
    EXPECT_EQ(std::system(("pdftotext " + folder_ + "/texto.pdf " + folder_ + "/texto.txt").c_str()), 0);
    return Slurp(folder_ + "/texto.txt");
  }
  // Each mail of the deliveries by subject and the one address it went to.
  static std::multimap<std::string, std::pair<std::string, TMailMessage>> BySubject(
      const std::vector<TSmtpDelivery>& deliveries) {
    std::multimap<std::string, std::pair<std::string, TMailMessage>> mails;
    for (const TSmtpDelivery& delivery : deliveries) {
      TMailMessage mail = ReadMimeMessage(delivery.Message);
      for (const std::string& to : delivery.To) mails.emplace(mail.Subject, std::make_pair(to, mail));
    }
    return mails;
  }

  std::map<std::string, std::set<std::string>> totals_;
};

// Each recipient group's report holds its own state's customers, with the
// totals SQL gives under the group's condition, and none of the other's.
// In the same message a refused recipient holds back no other, a user name
// goes to that user's address, and a user without one fails alone: those
// two are tried again, alone, by the next pass, and each failing pass exits
// non-zero with its failures in the log. A recipient row of two addresses,
// one refused, is split: the next pass sends to the refused address alone.
TEST_F(OwnSchedules, FilteredGroupsAndEveryRecipientOnItsOwn) {
  const int groups = AddSchedule("Por grupo", {{1, "root\\VENDAS"}, {1, "root\\GERENCIA"}});
  const int names = AddSchedule("Destinos", {{2, "aceito@exemplo.com"}, {2, "lista@exemplo.com, recusado2@exemplo.com"},
                                             {2, "recusado@exemplo.com"}, {2, "rui"}, {2, "ze"}});
  HostRun run = Process();
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(State(groups), "F");
  EXPECT_EQ(State(names), "F");

  TSmtpSinkOptions refusing;
  refusing.Refused = {"recusado@exemplo.com", "recusado2@exemplo.com"};
  const std::vector<TSmtpDelivery> deliveries = SendMail(1, refusing);
  std::vector<std::vector<std::string>> to;
  const std::vector<TMailMessage> reports = WithSubject(deliveries, "Por grupo", &to);
  ASSERT_EQ(reports.size(), 2u);
  for (size_t i = 0; i < reports.size(); ++i) {
    const bool vendas = to[i] == std::vector<std::string>{"ana@exemplo.com", "bia@exemplo.com"};
    EXPECT_TRUE(vendas || to[i] == std::vector<std::string>{"rui@exemplo.com"}) << i;
    ExpectOnlyState(reports[i].Html, vendas ? "SP" : "RJ", "Por grupo");
  }

  // The addresses' report, and the users' (rui and ze of GERENCIA) with their group's rows.
  to.clear();
  const std::vector<TMailMessage> named = WithSubject(deliveries, "Destinos", &to);
  ASSERT_EQ(named.size(), 2u);
  EXPECT_EQ(to[0], (std::vector<std::string>{"aceito@exemplo.com", "lista@exemplo.com"}));
  EXPECT_EQ(to[1], std::vector<std::string>{"rui@exemplo.com"});
  ExpectOnlyState(named[1].Html, "RJ", "Destinos");
  const std::string recipients = "select u.NOME, u.STATUS, coalesce(u.MSG, '') from MSG_USUARIOS u join MSG_DADOS d "
                                 "on d.MSG_DADOS = u.MSG_DADOS where d.RELATORIOS_AGENDA = " + std::to_string(names) +
                                 " order by u.MSG_USUARIO";
  const std::string noAddress = std::string("Usuário ze não tem endereço de e-mail"_w);
  const auto refusal = [](const std::string& address) {
    return address + ": 550 5.1.1 <" + address + ">: Recipient address rejected: User unknown";
  };
  std::vector<std::vector<std::string>> states = Rows(recipients);
  ASSERT_EQ(states.size(), 6u);
  EXPECT_EQ(states[0], (std::vector<std::string>{"aceito@exemplo.com", "S", ""}));
  EXPECT_EQ(states[1], (std::vector<std::string>{"lista@exemplo.com", "S", ""}));
  EXPECT_EQ(states[2], (std::vector<std::string>{"recusado@exemplo.com", "P", refusal("recusado@exemplo.com")}));
  EXPECT_EQ(states[3], (std::vector<std::string>{"rui", "S", ""}));
  EXPECT_EQ(states[4][1], "P");
  EXPECT_EQ(states[4][2].substr(0, noAddress.size()), noAddress);
  EXPECT_EQ(states[5], (std::vector<std::string>{"recusado2@exemplo.com", "P", refusal("recusado2@exemplo.com")}));
  EXPECT_EQ(Rows("select distinct d.N_ERROS from MSG_DADOS d join MSG_USUARIOS u on u.MSG_DADOS = d.MSG_DADOS "
                 "where u.NOME = 'ze'"),
            (std::vector<std::vector<std::string>>{{"1"}}));
  EXPECT_NE(TraceOf("KUVHOST_MAIL").find("recusado@exemplo.com: 550"), std::string::npos);

  // The next pass sends to the refused addresses alone; ze still has none.
  to.clear();
  EXPECT_EQ(WithSubject(SendMail(1), "Destinos", &to).size(), 1u);
  EXPECT_EQ(to, (std::vector<std::vector<std::string>>{{"recusado@exemplo.com", "recusado2@exemplo.com"}}));
  states = Rows(recipients);
  EXPECT_EQ(states[2][1], "S");
  EXPECT_EQ(states[4][1], "P");
  EXPECT_EQ(states[5][1], "S");
}

// A store set up before the model's condition language (UF='SP') fails the
// groups of that filter, saying which group and how to write it again; it
// never renders them unfiltered. A filter that compiles and fails in the
// database is told the same way, not as the database's bare text.
TEST_F(OwnSchedules, AFilterThatDoesNotCompileFailsItsGroupWithWhatToDo) {
  const struct {
    const char* group;
    const char* filter;
    const char* fault;
  } cases[] = {{"VENDAS", "UF='SP'", "compila"}, {"GERENCIA", "cliente.uf = 1", "falha no banco de dados"}};
  std::vector<int> keys;
  for (const auto& c : cases) {
    HostRun old = Host("group add " + std::string(c.group) + " --filter \"quillomar_std_filter=" + c.filter + "\"");
    ASSERT_EQ(old.code, 0) << old.err;
    keys.push_back(AddSchedule("Filtro antigo", {{1, "root\\" + std::string(c.group)}}, 9));
  }
  HostRun run = Process();
  ASSERT_EQ(run.code, 0) << run.err;
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string group = "root\\" + std::string(cases[i].group);
    const std::string state = State(keys[i]);
    EXPECT_EQ(state.substr(0, 2), "X:") << state;
    for (const std::string& part : {group, "\"" + std::string(cases[i].filter) + "\"", std::string(cases[i].fault),
                                    "kuvhost group add " + group + " --filter", std::string("quillomar_std_filter=<condi")})
      EXPECT_NE(state.find(part), std::string::npos) << part << " in " << state;
    EXPECT_TRUE(Rows("select RELATORIOS_PROC from RELATORIOS_PROC where RELATORIOS_AGENDA = " + std::to_string(keys[i]))
                    .empty());
  }
}

// A scheduled report runs with the rights of whoever last wrote its entry:
// the raw SQL a user stored fails its schedule, though an administrator runs
// the scheduler.
TEST_F(OwnSchedules, AReportAUserWroteRunsWithHerRights) {
  Sql("update CATALOGO_RELATORIOS set DADOS = replace(DADOS, 'prompt('':uf'')', 'literal(''UF'')'), "
      "GRUPO_USUARIO = 'USUARIOS\\ana' where GUID = '{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E01}'");
  const int key = AddSchedule("Bruta", {{2, "aceito@exemplo.com"}});
  HostRun run = Reports("admin", "ADMIN", "call kuvreports.reports.processschedule");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(State(key),
            "X:Acesso negado: literal() exige o grupo ADMIN" + std::string(" (definição gravada pelo grupo USUARIOS)"_w));
}

// A scheduler login that fails (a wrong password in the file) ends the call
// with its error and starts nothing: every schedule stays due.
TEST_F(ReportSchedule, AFailedSchedulerLoginLeavesEveryScheduleDue) {
  WriteFileAtomic(folder_ + "/scheduler.pw", "errada\n", 0600);
  HostRun run = Process();
  EXPECT_NE(run.code, 0);
  EXPECT_NE(run.err.find("Senha inv"), std::string::npos) << run.err;
  EXPECT_EQ(Rows("select distinct STATUS from RELATORIOS_AGENDA"), (std::vector<std::vector<std::string>>{{"P"}}));
}

// A schedule a killed run left started is taken again once it is older than
// SCHEDULE_STALE minutes (120): what it stored since that start is replaced,
// and the retake is logged. A younger start is left to its run.
TEST_F(OwnSchedules, AStaleStartedScheduleIsTakenAgainOnce) {
  const std::string stored = std::to_string(kStored);
  Sql("update RELATORIOS_AGENDA set STATUS = 'E', INICIO = dateadd(-3 hour to current_timestamp) "
      "where RELATORIOS_AGENDA = " + stored);
  Sql("update RELATORIOS_AGENDA set STATUS = 'E', INICIO = dateadd(-5 minute to current_timestamp) "
      "where RELATORIOS_AGENDA = " + std::to_string(kOnce));
  for (const char* row : {"'anterior', dateadd(-4 hour to current_timestamp)", "'parcial', dateadd(-2 hour to current_timestamp)"})
    Sql("insert into RELATORIOS_PROC (RELATORIOS_AGENDA, FORMATO, DATA) values (" + stored + ", " + row + ")");
  for (int round = 0; round < 2; ++round) {
    HostRun run = Process();
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(State(kStored), "F");
    EXPECT_EQ(State(kOnce), "E");
    EXPECT_EQ(Rows("select FORMATO from RELATORIOS_PROC where RELATORIOS_AGENDA = " + stored + " order by FORMATO"),
              (std::vector<std::vector<std::string>>{{"anterior"}, {"gmprint"}, {"gmprint"}}));
  }
  const std::string log = TraceOf("LOG");
  const size_t retake = log.find("Agendamento " + stored + " retomado");
  ASSERT_NE(retake, std::string::npos) << log;
  EXPECT_EQ(log.find("Agendamento " + stored + " retomado", retake + 1), std::string::npos) << log;
}

// A run killed after it queued its mails (the run's own queueing, then its
// schedules put back as a dead run leaves them: started, three hours ago) is
// replaced, not doubled: the retake withdraws what that run queued and had
// not sent, logs it, and the new run's mails go to each recipient once. What
// an earlier run of the same schedule queued stays queued.
TEST_F(OwnSchedules, ARetakenRunsUnsentMailsAreWithdrawnNotDoubled) {
  const int key = AddSchedule("Retomada antiga", {{2, "aceito@exemplo.com"}, {1, "root\\VENDAS"}});
  ASSERT_EQ(Process().code, 0);
  Sql("update RELATORIOS_AGENDA set DESCRICAO = 'Retomada', STATUS = 'P' where RELATORIOS_AGENDA = " +
      std::to_string(key));
  Sql("update RELATORIOS_AGENDA set STATUS = 'P' where RELATORIOS_AGENDA = " + std::to_string(kTemplate));
  HostRun killed = Process();
  ASSERT_EQ(killed.code, 0) << killed.err;
  const std::string both = " in (" + std::to_string(key) + ", " + std::to_string(kTemplate) + ")";
  Sql("update MSG_DADOS d set AGENDA_INICIO = dateadd(-3 hour to AGENDA_INICIO) where exists (select 1 from "
      "RELATORIOS_AGENDA a where a.RELATORIOS_AGENDA = d.RELATORIOS_AGENDA and a.INICIO = d.AGENDA_INICIO and "
      "a.RELATORIOS_AGENDA" + both + ")");
  Sql("update RELATORIOS_AGENDA set STATUS = 'E', INICIO = dateadd(-3 hour to INICIO) where RELATORIOS_AGENDA" + both);

  HostRun retaken = Process();
  ASSERT_EQ(retaken.code, 0) << retaken.err;
  EXPECT_EQ(State(key), "F");
  EXPECT_EQ(State(kTemplate), "F");
  const std::string log = TraceOf("LOG");
  EXPECT_NE(log.find("Agendamento " + std::to_string(key) + " retomado"), std::string::npos) << log;
  EXPECT_NE(log.find(std::string("retiradas da fila: 2 (3 destinatários pendentes)"_w)), std::string::npos) << log;

  const std::vector<TSmtpDelivery> deliveries = SendMail();
  for (const char* subject : {"Retomada antiga", "Retomada", "Aviso"}) {
    std::vector<std::vector<std::string>> to;
    WithSubject(deliveries, subject, &to);
    std::multiset<std::string> mailed;
    for (const auto& addresses : to) mailed.insert(addresses.begin(), addresses.end());
    EXPECT_FALSE(mailed.empty()) << subject;
    for (const std::string& address : mailed) EXPECT_EQ(mailed.count(address), 1u) << subject << " " << address;
    if (std::string(subject) != "Aviso") {
      EXPECT_EQ(mailed, (std::multiset<std::string>{"aceito@exemplo.com", "ana@exemplo.com", "bia@exemplo.com"}));
    }
  }
}

// A user recipient gets her own group's data whatever the row says: gil
// (GERENCIA, RJ) named by the path of a group she is not in is refused for
// that row, with a log line; by her own group's path or by her name she gets
// RJ's rows only.
TEST_F(OwnSchedules, AUserRecipientGetsHerOwnGroupsDataWhateverTheRow) {
  AddUser("gil", "GERENCIA", "gil@exemplo.com", "senha-gil");
  const int otherGroup = AddSchedule("Gil em VENDAS", {{0, "root\\VENDAS\\gil"}});
  const int noGroup = AddSchedule("Gil em USUARIOS", {{0, "root\\USUARIOS\\gil"}});
  AddSchedule("Gil em GERENCIA", {{0, "root\\GERENCIA\\gil"}});
  AddSchedule("Gil pelo nome", {{2, "gil"}});
  ASSERT_EQ(Process().code, 0);
  EXPECT_EQ(State(otherGroup), "F");
  EXPECT_EQ(State(noGroup), "F");
  const std::string log = TraceOf("LOG");
  for (int key : {otherGroup, noGroup})
    EXPECT_NE(log.find("Agendamento " + std::to_string(key) + std::string(": destinatário root\\"_w)), std::string::npos)
        << log;
  EXPECT_NE(log.find(std::string("recusado: o usuário gil é do grupo root\\GERENCIA"_w)), std::string::npos) << log;

  const auto mails = BySubject(SendMail());
  EXPECT_EQ(mails.count("Gil em VENDAS") + mails.count("Gil em USUARIOS"), 0u);
  for (const char* subject : {"Gil em GERENCIA", "Gil pelo nome"}) {
    ASSERT_EQ(mails.count(subject), 1u) << subject;
    const auto& [to, mail] = mails.find(subject)->second;
    EXPECT_EQ(to, "gil@exemplo.com");
    ExpectOnlyState(mail.Html, "RJ", subject);
  }
}

// A user without an address, reached by path or through her group, is a
// failed recipient the pass logs and counts (as a user named so is); a user
// reached through her group, by path and by name gets one copy.
TEST_F(OwnSchedules, AUserWithoutAddressFailsAndAUserReachedThriceGetsOneCopy) {
  const int key = AddSchedule("Tres vezes", {{1, "root\\GERENCIA"}, {0, "root\\GERENCIA\\rui"}, {2, "rui"},
                                             {0, "root\\GERENCIA\\ze"}});
  ASSERT_EQ(Process().code, 0);
  EXPECT_EQ(State(key), "F");
  std::vector<std::vector<std::string>> to;
  const std::vector<TMailMessage> mails = WithSubject(SendMail(1), "Tres vezes", &to);
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(to[0], std::vector<std::string>{"rui@exemplo.com"});
  ExpectOnlyState(mails[0].Html, "RJ", "Tres vezes");
  const auto recipients = Rows("select u.NOME, u.STATUS, u.MSG from MSG_USUARIOS u join MSG_DADOS d on d.MSG_DADOS = "
                               "u.MSG_DADOS where d.RELATORIOS_AGENDA = " + std::to_string(key) + " order by u.NOME");
  ASSERT_EQ(recipients.size(), 2u);
  EXPECT_EQ(recipients[0], (std::vector<std::string>{"rui@exemplo.com", "S", ""}));
  EXPECT_EQ(recipients[1][0], "ze");
  EXPECT_EQ(recipients[1][1], "P");
  EXPECT_NE(recipients[1][2].find(std::string("não tem endereço de e-mail"_w)), std::string::npos) << recipients[1][2];
  EXPECT_NE(TraceOf("KUVHOST_MAIL").find(std::string("ze: Usuário ze não tem endereço"_w)), std::string::npos);
}

// A run killed after its mail was queued, and a send-mail pass that reached
// some recipients before the retake (the refused one stays pending): the
// retake withdraws what was pending and queues the run's mail anew for that
// recipient alone, never a second copy for the others.
TEST_F(OwnSchedules, ARetakeSendsNoRecipientASecondCopy) {
  const int key = AddSchedule("Uma vez", {{2, "aceito@exemplo.com"}, {1, "root\\VENDAS"}});
  ASSERT_EQ(Process().code, 0);
  TSmtpSinkOptions refusing;
  refusing.Refused = {"bia@exemplo.com"};
  std::vector<std::vector<std::string>> to;
  WithSubject(SendMail(1, refusing), "Uma vez", &to);
  EXPECT_EQ(to.size(), 2u);  // the report of each filter
  // The run as a kill leaves it: started three hours ago, its mail with it.
  Sql("update MSG_DADOS set AGENDA_INICIO = dateadd(-3 hour to AGENDA_INICIO) where RELATORIOS_AGENDA = " +
      std::to_string(key));
  Sql("update RELATORIOS_AGENDA set STATUS = 'E', INICIO = dateadd(-3 hour to INICIO) where RELATORIOS_AGENDA = " +
      std::to_string(key));
  ASSERT_EQ(Process().code, 0);
  EXPECT_EQ(State(key), "F");
  EXPECT_NE(TraceOf("LOG").find(std::string("retiradas da fila: 1 (1 destinatários pendentes)"_w)), std::string::npos);
  to.clear();
  const std::vector<TMailMessage> again = WithSubject(SendMail(), "Uma vez", &to);
  EXPECT_EQ(to, (std::vector<std::vector<std::string>>{{"bia@exemplo.com"}}));
  if (!again.empty()) ExpectOnlyState(again[0].Html, "SP", "Uma vez");
}

// A send-mail pass killed (kill -9, or the SIGTERM of cron's `timeout`)
// while it talks to the mail server leaves the rest of its mail to the next
// pass, which sends each message it had listed and not sent exactly once.
TEST_F(OwnSchedules, ASendMailPassThatDiesLeavesNoMailBehind) {
  for (const int signal : {SIGKILL, SIGTERM}) {
    const std::string round = signal == SIGKILL ? "K" : "T";
    const char* const recipients[] = {"root\\VENDAS\\ana", "root\\GERENCIA\\rui", "root\\VENDAS\\ana",
                                      "root\\GERENCIA\\rui", "root\\VENDAS\\ana"};
    for (int i = 0; i < 5; ++i) AddSchedule("Passagem " + round + std::to_string(i), {{0, recipients[i]}});
    ASSERT_EQ(Process().code, 0);
    std::vector<TSmtpDelivery> deliveries;
    {
      TSmtpSinkOptions holding;
      holding.Held = {"rui@exemplo.com"};  // the second message: the pass hangs there
      TSmtpSink sink(holding);
      Account(sink);
      std::unique_ptr<TTestProcess> pass = Started(kDocsSendMail, "pass" + round);
      ASSERT_TRUE(sink.WaitHeld(std::chrono::minutes(2))) << Slurp(folder_ + "/pass" + round + ".err");
      EXPECT_NE(pass->Stop(signal), 0);
      deliveries = sink.Deliveries();
    }
    ASSERT_EQ(deliveries.size(), 1u);
    const std::vector<TSmtpDelivery> next = SendMail();
    deliveries.insert(deliveries.end(), next.begin(), next.end());
    const auto mails = BySubject(deliveries);
    for (int i = 0; i < 5; ++i) {
      const std::string subject = "Passagem " + round + std::to_string(i);
      ASSERT_EQ(mails.count(subject), 1u) << subject;
      const auto& [address, mail] = mails.find(subject)->second;
      EXPECT_EQ(address, i % 2 == 0 ? "ana@exemplo.com" : "rui@exemplo.com") << subject;
      ExpectOnlyState(mail.Html, i % 2 == 0 ? "SP" : "RJ", subject);
    }
  }
}

// The samples' form of a folder ("\sp") is a folder of the delivery root:
// two schedules of one name for two folders keep their own files, each with
// its recipient's group's rows. A missing folder still falls back to the
// root, with its log line.
TEST_F(OwnSchedules, AFolderWithALeadingBackslashIsUnderTheDeliveryRoot) {
  for (const char* folder : {"/EReports/sp", "/EReports/rj"}) ASSERT_TRUE(ForceDirectories(folder_ + folder));
  AddSchedule("relatorio", {{0, "root\\VENDAS\\ana"}}, 2);
  AddSchedule("relatorio", {{0, "root\\GERENCIA\\rui"}}, 2);
  const std::string last = Rows("select max(RELATORIOS_AGENDA) from RELATORIOS_AGENDA").at(0).at(0);
  Sql("update RELATORIOS_AGENDA set BODYTEXT = iif(RELATORIOS_AGENDA = " + last +
      ", '\\rj', '\\sp') where RELATORIOS_AGENDA >= " + last + " - 1");
  const int missing = AddSchedule("perdido", {{0, "root\\GERENCIA\\rui"}}, 2);
  Sql("update RELATORIOS_AGENDA set BODYTEXT = '\\nao\\existe' where RELATORIOS_AGENDA = " + std::to_string(missing));
  ASSERT_EQ(Process().code, 0);
  ExpectOnlyState(PdfText(ReadFileBytes(folder_ + "/EReports/sp/relatorio.pdf")), "SP", "sp");
  ExpectOnlyState(PdfText(ReadFileBytes(folder_ + "/EReports/rj/relatorio.pdf")), "RJ", "rj");
  EXPECT_FALSE(FileExists(folder_ + "/EReports/relatorio.pdf"));
  EXPECT_TRUE(FileExists(folder_ + "/EReports/perdido.pdf"));
  EXPECT_NE(TraceOf("LOG").find("Pasta de entrega \"nao\\existe\" inexistente"), std::string::npos) << TraceOf("LOG");
}

// A template mailing whose customer address carries a display name sends it
// to the address; a value that names no mailbox is skipped with its log
// line; neither fails the mailing.
TEST_F(ReportSchedule, ATemplateMailingSendsANamedAddressAndSkipsOtherValues) {
  const auto buyers = Rows("select distinct c.CLIENTE from CLIENTE c join VENDA v on v.CLIENTE = c.CLIENTE "
                           "where c.UF = 'RJ' order by 1");
  ASSERT_GE(buyers.size(), 2u);
  Sql("update CLIENTE set EMAIL = 'Fulano de Tal <fulano@exemplo.com.br>' where CLIENTE = " + buyers[0][0]);
  Sql("update CLIENTE set EMAIL = 'sem endereco' where CLIENTE = " + buyers[1][0]);
  ASSERT_EQ(Process().code, 0);
  EXPECT_EQ(State(kTemplate), "F");
  EXPECT_NE(TraceOf("LOG").find(std::string("não é um endereço: sem endereco"_w)), std::string::npos);
  std::set<std::string> expected;
  for (const auto& row : Rows(kRjBuyersEmails))
    if (row.at(0) != "sem endereco") expected.insert(row.at(0).starts_with("Fulano") ? "fulano@exemplo.com.br" : row.at(0));
  std::vector<std::vector<std::string>> to;
  WithSubject(SendMail(), "Aviso", &to);
  std::multiset<std::string> mailed;
  for (const auto& addresses : to) mailed.insert(addresses.begin(), addresses.end());
  EXPECT_EQ(std::set<std::string>(mailed.begin(), mailed.end()), expected);
  EXPECT_EQ(mailed.count("fulano@exemplo.com.br"), 1u);
}

// The server's answer to the end of the data (451) is kept in the failure
// text, and the message goes at the next pass, with a Message-ID.
TEST_F(OwnSchedules, AnAnswerAfterTheDataIsKeptAndMessagesCarryAnId) {
  AddSchedule("Depois dos dados", {{0, "root\\GERENCIA\\rui"}});
  ASSERT_EQ(Process().code, 0);
  TSmtpSinkOptions later;
  later.RefusedAfterData = {"rui@exemplo.com"};
  EXPECT_TRUE(SendMail(1, later).empty());
  const auto failed = Rows("select MSG from MSG_USUARIOS where NOME = 'rui@exemplo.com'");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_NE(failed[0][0].find("451 4.3.0"), std::string::npos) << failed[0][0];
  const std::vector<TSmtpDelivery> sent = SendMail();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(AnsiLowerCase(sent[0].Message).find("\r\nmessage-id: <"), std::string::npos) << sent[0].Message.substr(0, 600);
}

// Without a server, the docs' cron line runs the scheduler and the mail pass
// in turn; the docs' line that makes a delivery recur sets it due again a
// week on: not due before, run again once its day comes.
TEST_F(OwnSchedules, TheCronLineRunsTheSchedulerAndTheMailAndARecurringDeliveryComesBack) {
  Sql("update RELATORIOS_AGENDA set STATUS = 'P' where RELATORIOS_AGENDA = " + std::to_string(kPdfMail));
  const auto cron = [&] {
    TSmtpSink sink;
    Account(sink);
    HostRun run = Operator(kDocsCron);
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    return BySubject(sink.Deliveries());
  };
  const std::string subject = "Relatorio Vendas do mes";
  const auto expectDelivered = [&](const std::multimap<std::string, std::pair<std::string, TMailMessage>>& mails) {
    ASSERT_EQ(mails.count(subject), 2u);
    for (auto [at, end] = mails.equal_range(subject); at != end; ++at) {
      EXPECT_TRUE(at->second.first == "ana@exemplo.com" || at->second.first == "bia@exemplo.com") << at->second.first;
      ASSERT_FALSE(at->second.second.Attachments.empty());
      ExpectOnlyState(PdfText(at->second.second.Attachments[0].Bytes), "SP", subject);
    }
  };
  expectDelivered(cron());
  EXPECT_EQ(State(kPdfMail), "F");

  HostRun recur = Operator(kDocsRecur);
  ASSERT_EQ(recur.code, 0) << recur.err;
  EXPECT_EQ(Rows("select STATUS, PROXIMA - current_date from RELATORIOS_AGENDA where RELATORIOS_AGENDA = " +
                 std::to_string(kPdfMail)),
            (std::vector<std::vector<std::string>>{{"P", "7"}}));
  EXPECT_EQ(cron().count(subject), 0u);
  EXPECT_EQ(State(kPdfMail), "P");
  Sql("update RELATORIOS_AGENDA set PROXIMA = current_date where RELATORIOS_AGENDA = " + std::to_string(kPdfMail));
  expectDelivered(cron());
  EXPECT_EQ(State(kPdfMail), "F");
}

// Beside a running server, which holds the database, the docs' lines run
// the schedules and send the queue through it. A server stopped (SIGTERM)
// or killed (kill -9) in the middle of a run leaves the schedule it was on
// started: the next run there takes it back at once, with its log line, and
// every recipient gets each schedule's mail once, with her group's rows.
TEST_F(OwnSchedules, BesideARunningServerItsRunsAndItsQueueGoOnThroughAStop) {
  WriteFileAtomic(folder_ + "/kuvserver.ini", ReadFileBytes(folder_ + "/kuvserver.ini") + "PORT=0\n");
  ASSERT_TRUE(ForceDirectories(folder_ + "/EReports/rj"));
  WriteFileAtomic(folder_ + "/ana.pw", "senha-ana\n", 0600);
  AddUser("admin", "ADMIN", "", "senha-admin");
  WriteFileAtomic(folder_ + "/admin.pw", "senha-admin\n", 0600);
  const auto serve = [&](const std::string& name, std::string& address) {
    std::unique_ptr<TTestProcess> server =
        Started("kuvhost --lib libkuvsystem.so --lib libkuvreports.so serve", name);
    const std::string prefix = "kuvhost: serving on ";
    for (int i = 0; i < 2400 && address.empty(); ++i) {
      const std::string out = Slurp(folder_ + "/" + name + ".out");
      if (size_t at = out.find(prefix), end = out.find('\n', at); at != std::string::npos && end != std::string::npos)
        address = out.substr(at + prefix.size(), end - at - prefix.size());
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return server;
  };
  for (const int signal : {SIGTERM, SIGKILL}) {
    const std::string round = signal == SIGTERM ? "T" : "K";
    const std::string file = folder_ + "/EReports/rj/arquivo" + round + ".pdf";
    const int first = AddSchedule("arquivo" + round, {{0, "root\\GERENCIA\\rui"}}, 2);
    Sql("update RELATORIOS_AGENDA set BODYTEXT = '\\rj' where RELATORIOS_AGENDA = " + std::to_string(first));
    for (int i = 0; i < 8; ++i)
      AddSchedule("Servidor " + round + std::to_string(i), {{0, i % 2 ? "root\\GERENCIA\\rui" : "root\\VENDAS\\ana"}});
    const std::string where = " where RELATORIOS_AGENDA >= " + std::to_string(first), mine = " from RELATORIOS_AGENDA" + where;
    // As a previous run of them left them: a FIM a start must clear.
    Sql("update RELATORIOS_AGENDA set FIM = '2020-01-01 00:00'" + where);
    {
      std::string address;
      std::unique_ptr<TTestProcess> server = serve("serve" + round, address);
      ASSERT_NE(address, "") << Slurp(folder_ + "/serve" + round + ".err");
      std::unique_ptr<TTestProcess> run = Started("SERVER=" + address + "\n" + kDocsServedProcess + "\n", "run" + round);
      for (int i = 0; i < 6000 && !FileExists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ASSERT_TRUE(FileExists(file)) << Slurp(folder_ + "/run" + round + ".err");
      server->Stop(signal);
      run->Wait();
    }
    // The run was cut short: the schedule it was on is started, its FIM empty.
    EXPECT_EQ(Rows("select count(*)" + mine + " and STATUS = 'E' and FIM is null"),
              (std::vector<std::vector<std::string>>{{"1"}}));
    EXPECT_FALSE(Rows("select 1" + mine + " and STATUS = 'P'").empty());

    TSmtpSink sink;
    Account(sink);
    {
      std::string address;
      std::unique_ptr<TTestProcess> server = serve("serve2" + round, address);
      ASSERT_NE(address, "") << Slurp(folder_ + "/serve2" + round + ".err");
      if (signal == SIGTERM) {
        HostRun refused = Operator("kuvhost --server " + address + " --user ana --password-file ana.pw call kuvsystem.mail.send");
        EXPECT_NE(refused.code, 0);
        EXPECT_NE(refused.err.find("Acesso negado: kuvsystem.mail.send"), std::string::npos) << refused.err;
      }
      HostRun lines = Operator("SERVER=" + address + "\n" + kDocsServed);
      EXPECT_EQ(lines.code, 0) << lines.out << lines.err;
      if (signal == SIGTERM) {
        HostRun admin = Operator("SERVER=" + address + "\n" + kDocsServedAdmin);
        EXPECT_EQ(admin.code, 0) << admin.out << admin.err;
        EXPECT_NE(admin.out.find("ERRO"), std::string::npos) << admin.out;
      }
      EXPECT_EQ(server->Stop(SIGTERM), 0);
    }
    EXPECT_EQ(Rows("select distinct STATUS" + mine), (std::vector<std::vector<std::string>>{{"F"}}));
    EXPECT_NE(TraceOf("LOG").find(std::string("retomado: iniciado nesta instalação"_w)), std::string::npos);
    // The administrator's recurrence line made schedule 4 due a week on.
    EXPECT_EQ(Rows("select STATUS, PROXIMA - current_date from RELATORIOS_AGENDA where RELATORIOS_AGENDA = 4"),
              (std::vector<std::vector<std::string>>{{"P", "7"}}));
    ExpectOnlyState(PdfText(ReadFileBytes(file)), "RJ", file);
    const auto mails = BySubject(sink.Deliveries());
    for (int i = 0; i < 8; ++i) {
      const std::string subject = "Servidor " + round + std::to_string(i);
      ASSERT_EQ(mails.count(subject), 1u) << subject;
      const auto& [to, mail] = mails.find(subject)->second;
      EXPECT_EQ(to, i % 2 ? "rui@exemplo.com" : "ana@exemplo.com");
      ExpectOnlyState(mail.Html, i % 2 ? "RJ" : "SP", subject);
    }
  }
}

}  // namespace
}  // namespace kuv
