// The report scheduler through kuvhost: the due schedules the sample
// database seeds (samples/schema/relatorios_agenda.sql) rendered per
// recipient group and delivered as stored results,
// files and e-mails (sent by `kuvhost send-mail` to a mail sink of the
// test's own on 127.0.0.1), each schedule's state kept by the host's
// transactions.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "host/host.h"
#include "platform/mail/mime_message.h"
#include "platform/os/named_mutex.h"
#include "platform/text/cp1252.h"
#include "tests/e2e/kuvhost_fixture.h"
#include "tests/e2e/smtp_sink.h"

namespace kuv {
namespace {

// The sample database's schedules, keyed in the order it seeds them.
enum TSampleSchedule { kStored = 1, kOnce, kFile, kPdfMail, kHtmlMail, kBadAttachment, kTemplate, kSecondGroupFails };

class ReportSchedule : public KuvSystem {
 protected:
  void SetUp() override {
    KuvSystem::SetUp();
    InstallMetadata(MDMETA_FOLDER);
    InstallReportSamples();
    AddUser("SYSTEM", "ADMIN", "", "PLOVAR");
    AddUser("ana", "VENDAS", "ana@exemplo.com", "senha-ana");
    AddUser("bia", "VENDAS", "bia@exemplo.com", "senha-bia");
    AddUser("caio", "COMPRAS", "caio@exemplo.com", "senha-caio");
    for (const char* args : {"group add VENDAS --filter \"quillomar_std_filter=UF='SP'\"",
                             "group add COMPRAS --filter \"quillomar_std_filter=UF='SP'\"",
                             "group add GERENCIA --filter \"quillomar_std_filter=UF='RJ'\""}) {
      HostRun r = Host(args);
      ASSERT_EQ(r.code, 0) << args << "\n" << r.err;
    }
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
  HostRun Process() { return Reports("SYSTEM", "ADMIN", "call kuvreports.reports.processschedule"); }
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
  // The mails send-mail hands to a sink through the default account.
  std::vector<TSmtpDelivery> SendMail() {
    TSmtpSink sink;
    Sql("insert into KUVSYS_EMAILS_ACCOUNT (NAME, EMAIL, PASSWORD, SERVER_OUTPUT, SERVER_OUTPUT_PORT, "
        "SERVER_OUTPUT_SSL, DEFAULT_ACCOUNT) values ('Loja', 'envio@exemplo.com.br', '', '127.0.0.1', '" +
        std::to_string(sink.Port()) + "', false, true)");
    HostRun sent = System("send-mail");
    EXPECT_EQ(sent.code, 0) << sent.err;
    return sink.Deliveries();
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
};

TEST_F(ReportSchedule, BusyLockLeavesEveryScheduleUntouched) {
  const std::vector<std::vector<std::string>> due{{"P"}};
  ASSERT_EQ(Rows("select distinct STATUS from RELATORIOS_AGENDA"), due);
  {
    TMutex lock("KUV_REPORT_SCHEDULE_LOCK");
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
  // three one-off groups, the template document's.
  const auto results = Rows("select RELATORIOS_PROC, RELATORIOS_AGENDA, FORMATO from RELATORIOS_PROC order by 1");
  ASSERT_EQ(results.size(), 6u);
  EXPECT_EQ(results[0], (std::vector<std::string>{"1", std::to_string(kStored), "gmprint"}));
  EXPECT_EQ(results[1][1], std::to_string(kStored));
  for (size_t i = 2; i < 5; ++i) EXPECT_EQ(results[i][1], std::to_string(kOnce));
  EXPECT_EQ(results[5][1], std::to_string(kTemplate));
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
// own page at the address the receiver expression reads from their record.
TEST_F(ReportSchedule, ATemplateDocumentMailsEachRecordItsOwnPage) {
  HostRun r = Process();
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(State(kTemplate), "F");
  EXPECT_EQ(Rows("select FORMATO from RELATORIOS_PROC where RELATORIOS_AGENDA = " + std::to_string(kTemplate)),
            (std::vector<std::vector<std::string>>{{"html"}}));

  std::set<std::string> expected;
  for (const auto& row : Rows("select distinct c.EMAIL from CLIENTE c join VENDA v on v.CLIENTE = c.CLIENTE"))
    expected.insert(row.at(0));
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
  // Kept to the end of the process: unloading the report library would
  // strand what the font libraries it brought in keep, which the leak check
  // would report.
  static THost* const host = new THost(THostOptions{"SYSTEM", "ADMIN", {}});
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
  const std::string sp = "FILTER:UF='SP'", rj = "FILTER:UF='RJ'", none = "FILTER:";
  EXPECT_EQ(steps, (std::vector<std::string>{sp,                // kStored: VENDAS and caio of COMPRAS, one filter
                                             none, rj, sp,      // kOnce
                                             none,              // kFile
                                             sp,                // kPdfMail
                                             none,              // kHtmlMail (kBadAttachment renders nothing)
                                             none,              // kTemplate
                                             none, rj}));       // kSecondGroupFails
  const std::string agenda = "quillomar.relatorios_agenda.";
  EXPECT_EQ(calls[agenda + "ListaParaProcessar"], 1);
  EXPECT_EQ(calls[agenda + "iniciar"], 8);
  EXPECT_EQ(calls[agenda + "suspender"], 3);
  EXPECT_EQ(calls[agenda + "erro"], 2);  // kBadAttachment and kSecondGroupFails, once each (their states say X)
  EXPECT_EQ(calls[agenda + "finalizar"], 5);
  EXPECT_EQ(State(kOnce), "S");
  EXPECT_EQ(State(kBadAttachment).substr(0, 2), "X:");
  EXPECT_EQ(State(kSecondGroupFails).substr(0, 2), "X:");
}

}  // namespace
}  // namespace kuv
