// The report scheduler through kuvhost: due schedules of the sample
// database rendered per recipient group and delivered as stored results,
// files and e-mails (sent by `kuvhost send-mail` to a mail sink of the
// test's own on 127.0.0.1), each schedule's state kept by the host's
// transactions.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>

#include "platform/mail/mime_message.h"
#include "platform/os/named_mutex.h"
#include "platform/text/cp1252.h"
#include "tests/e2e/kuvhost_fixture.h"
#include "tests/e2e/smtp_sink.h"

namespace kuv {
namespace {

constexpr const char* kReport = "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E01}";  // amostra_cabecalho
constexpr const char* kNotice = "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E50}";  // aviso_clientes, a template document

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
  // A schedule of the sample report; answers its key.
  int Schedule(int delivery, const std::string& columns, const std::string& values,
               const std::vector<std::pair<int, std::string>>& recipients, const std::string& guid = kReport) {
    const int key = ++schedules_;
    Sql("insert into RELATORIOS_AGENDA (RELATORIOS_AGENDA, GUID, ENTREGA" + columns + ") values (" +
        std::to_string(key) + ", '" + guid + "', " + std::to_string(delivery) + values + ")");
    for (const auto& [kind, text] : recipients)
      Sql("insert into RELATORIOS_AGENDA_USUARIOS (RELATORIOS_AGENDA, TIPO_GU, GRUPO_USUARIO) values (" +
          std::to_string(key) + ", " + std::to_string(kind) + ", '" + text + "')");
    return key;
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
  int schedules_ = 0;
};

TEST_F(ReportSchedule, BusyLockLeavesEveryScheduleUntouched) {
  const int key = Schedule(9, "", "", {{2, "rui"}});
  {
    TMutex lock("KUV_REPORT_SCHEDULE_LOCK");
    lock.Acquire();
    const auto start = std::chrono::steady_clock::now();
    HostRun r = Process();
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    lock.Release();
  }
  EXPECT_EQ(State(key), "P");
  EXPECT_TRUE(Rows("select RELATORIOS_PROC from RELATORIOS_PROC").empty());
  // Only the scheduler's user and administrators run it.
  HostRun refused = Reports("ana", "VENDAS", "call kuvreports.reports.processschedule");
  EXPECT_NE(refused.code, 0);
  EXPECT_NE(refused.err.find("Acesso negado: reports.processschedule"), std::string::npos) << refused.err;
  EXPECT_EQ(State(key), "P");
}

TEST_F(ReportSchedule, DeliversStoredResultsFilesAndMail) {
  // Stored for a group and a user of another group sharing its filter (one
  // rendering), and once more for the schedule's starter.
  const int stored = Schedule(9, ", USUARIO_INICIADOR", ", 'caio'", {{1, "root\\VENDAS"}, {0, "root\\COMPRAS\\caio"}});
  // A one-off run over three groups: suspended after each.
  const int once = Schedule(9, ", IMEDIATO", ", true", {{1, "root\\VENDAS"}, {1, "root\\GERENCIA"}, {2, "rui"}});
  // A file into a folder that does not exist, with no description.
  const int file = Schedule(2, ", BODYTEXT", ", '\\naoexiste\\pasta'", {{2, "rui"}});
  // A PDF e-mail with an attachment, and an HTML e-mail.
  const int pdf = Schedule(1, ", DESCRICAO, BODYTEXT", std::string(", 'Vendas Ação', 'Olá'"), {{1, "root\\VENDAS"}});
  Sql("insert into RELATORIOS_AGENDA_ANEXOS (RELATORIOS_AGENDA, DESCRICAO, CONTEUDO) values (" + std::to_string(pdf) +
      ", 'notas.txt', 'a;b;c')");
  const int html = Schedule(3, ", DESCRICAO, BODYTEXT", ", 'Mensal', 'Oi <b>'", {{2, "rui@exemplo.com"}});
  // A bad attachment fails only its schedule.
  const int bad = Schedule(9, "", "", {{2, "rui"}});
  Sql("insert into RELATORIOS_AGENDA_ANEXOS (RELATORIOS_AGENDA, DESCRICAO, CONTEUDO) values (" + std::to_string(bad) +
      ", '../x', 'z')");

  HostRun r = Process();
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(State(stored), "F");
  EXPECT_EQ(State(once), "S");
  EXPECT_EQ(State(file), "F");
  EXPECT_EQ(State(pdf), "F");
  EXPECT_EQ(State(html), "F");
  EXPECT_EQ(State(bad), std::string("X:Nome de anexo inválido no agendamento: ../x"_w));

  // The stored results: one per rendering, the copy for the starter, the three one-off groups.
  const auto results = Rows("select RELATORIOS_PROC, RELATORIOS_AGENDA, FORMATO from RELATORIOS_PROC order by 1");
  ASSERT_EQ(results.size(), 5u);
  EXPECT_EQ(results[0], (std::vector<std::string>{"1", std::to_string(stored), "gmprint"}));
  for (size_t i = 2; i < 5; ++i) EXPECT_EQ(results[i][1], std::to_string(once));
  // Readable by a recipient, the starter and ADMIN only; the bytes as stored.
  const std::string get = "call kuvreports.reports.getscheduled ID=1 SCHEDULE_ID=" + std::to_string(stored);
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
  TSmtpSink sink;
  Sql("insert into KUVSYS_EMAILS_ACCOUNT (NAME, EMAIL, PASSWORD, SERVER_OUTPUT, SERVER_OUTPUT_PORT, "
      "SERVER_OUTPUT_SSL, DEFAULT_ACCOUNT) values ('Loja', 'envio@exemplo.com.br', '', '127.0.0.1', '" +
      std::to_string(sink.Port()) + "', false, true)");
  HostRun sent = System("send-mail");
  ASSERT_EQ(sent.code, 0) << sent.err;
  const std::vector<TSmtpDelivery> deliveries = sink.Deliveries();
  ASSERT_EQ(deliveries.size(), 2u);
  const TMailMessage pdfMail = ReadMimeMessage(deliveries[0].Message);
  EXPECT_EQ(deliveries[0].To, (std::vector<std::string>{"ana@exemplo.com", "bia@exemplo.com"}));
  EXPECT_EQ(pdfMail.Subject, "Relatorio Vendas Aao");
  EXPECT_EQ(pdfMail.From.Email, "envio@exemplo.com.br");
  ASSERT_EQ(pdfMail.To.size(), 2u);
  ASSERT_EQ(pdfMail.Attachments.size(), 2u);
  EXPECT_EQ(pdfMail.Attachments[0].Name, "relatorio.pdf");
  EXPECT_EQ(pdfMail.Attachments[1].Bytes, "a;b;c");
  WriteFileAtomic(folder_ + "/mail.pdf", pdfMail.Attachments[0].Bytes);
  EXPECT_EQ(std::system(("pdfinfo " + folder_ + "/mail.pdf >/dev/null 2>&1").c_str()), 0);
  const TMailMessage htmlMail = ReadMimeMessage(deliveries[1].Message);
  EXPECT_EQ(deliveries[1].To, std::vector<std::string>{"rui@exemplo.com"});
  EXPECT_EQ(htmlMail.Subject, "Mensal");
  EXPECT_NE(htmlMail.Html.find("Oi &lt;b&gt;"), std::string::npos);
}

// A template document mailed per record: each customer who bought gets their
// own page at the address the receiver expression reads from their record.
TEST_F(ReportSchedule, ATemplateDocumentMailsEachRecordItsOwnPage) {
  const int key = Schedule(9, ", TIPO_RELATORIO, EXPRESSION_RECEIVER, MENSAGEM", ", '2', 'cliente.email', 'Aviso'",
                           {{2, "rui"}}, kNotice);
  HostRun r = Process();
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(State(key), "F");
  EXPECT_EQ(Rows("select FORMATO from RELATORIOS_PROC where RELATORIOS_AGENDA = " + std::to_string(key)),
            (std::vector<std::vector<std::string>>{{"html"}}));

  std::set<std::string> expected;
  for (const auto& row : Rows("select distinct c.EMAIL from CLIENTE c join VENDA v on v.CLIENTE = c.CLIENTE"))
    expected.insert(row.at(0));
  ASSERT_FALSE(expected.empty());
  TSmtpSink sink;
  Sql("insert into KUVSYS_EMAILS_ACCOUNT (NAME, EMAIL, PASSWORD, SERVER_OUTPUT, SERVER_OUTPUT_PORT, "
      "SERVER_OUTPUT_SSL, DEFAULT_ACCOUNT) values ('Loja', 'envio@exemplo.com.br', '', '127.0.0.1', '" +
      std::to_string(sink.Port()) + "', false, true)");
  HostRun sent = System("send-mail");
  ASSERT_EQ(sent.code, 0) << sent.err;
  std::set<std::string> mailed;
  for (const TSmtpDelivery& delivery : sink.Deliveries()) {
    ASSERT_EQ(delivery.To.size(), 1u);
    mailed.insert(delivery.To[0]);
    const TMailMessage mail = ReadMimeMessage(delivery.Message);
    EXPECT_EQ(mail.Subject, "Aviso");
    EXPECT_NE(mail.Html.find("mailto:" + delivery.To[0] + "\""), std::string::npos) << delivery.To[0];
  }
  EXPECT_EQ(mailed, expected);
}

}  // namespace
}  // namespace kuv
