#include "reports/schedule/schedule_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include <unistd.h>

#include "platform/core/exception.h"
#include "platform/os/named_mutex.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"
#include "server/common/security/group_data_filter.h"

namespace kuv::Reports {
namespace {

std::string Codes(const std::vector<TRecipient>& recipients) {
  std::string text;
  for (const TRecipient& r : recipients) text += (text.empty() ? "" : ",") + RecipientCode(r);
  return text;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
  return text;
}

// Records each state call and delivery as a line. The deliveries and state
// calls after a start or commit wait, as the host's do, for the next of them.
class TFakeHost : public TScheduleHost {
 public:
  std::vector<TDueSchedule> Due;
  std::vector<std::string> Calls;
  std::vector<std::string> Mails;  // MIME texts of SaveMessage
  std::vector<TStoredResult> Stored;
  std::map<int, std::string> StartAnswers;  // key -> "refuse" or "raise"
  std::string FailingCall = "-";            // a waiting call that fails when it takes effect
  std::string Progress;

  std::vector<TRetakenSchedule> Stale;  // what RetakeStale answers

  std::vector<TDueSchedule> ListDue() override {
    Calls.push_back("ListaParaProcessar");
    return Due;
  }
  std::vector<TRetakenSchedule> RetakeStale(int32_t minutes) override {
    Calls.push_back("retomar " + std::to_string(minutes));
    return Stale;
  }
  bool Start(const Variant& key) override {
    Calls.push_back("iniciar " + key.ToString());
    const std::string answer = StartAnswers[key.ToInt()];
    if (answer == "raise") throw Exception("falhou");
    TakeEffect();
    return answer != "refuse";
  }
  void Store(const Variant& key, const TStoredResult& result) override {
    Wait("armazenar " + key.ToString() + " " + result.Format + " " + Codes(result.Recipients));
    Stored.push_back(result);
  }
  void SaveMessage(const Variant& key, const std::vector<std::string>& users, const std::string& mime) override {
    Calls.push_back("SalvaMsgMulti " + key.ToString() + " " + Joined(users));
    Mails.push_back(mime);
  }
  void QueueMail(const Variant& key, const std::string& address, const std::string& subject,
                 const std::string& html) override {
    Wait("SalvarFilaEmail " + key.ToString() + " " + address + " " + subject + " " + html);
  }
  void Suspend(const Variant& key) override { Wait("suspender " + key.ToString()); }
  void Fail(const Variant& key, const std::string& message) override {
    waiting_.clear();
    Calls.push_back("erro " + key.ToString() + " " + message);
  }
  void Finish(const Variant& key, const std::string& format, const std::string& message) override {
    Wait("finalizar " + key.ToString() + " " + format + " " + message);
  }
  void SetProgressText(const std::string& text) override {
    Progress = text;
    Calls.push_back("progress " + text);
  }
  void Commit() override {
    Calls.push_back("commit");
    TakeEffect();
  }

 private:
  void Wait(const std::string& call) {
    Calls.push_back(call);
    waiting_.push_back(call);
  }
  void TakeEffect() {
    for (const std::string& call : waiting_)
      if (call.rfind(FailingCall, 0) == 0) throw Exception(FailingCall + " falhou");
    waiting_.clear();
  }
  std::vector<std::string> waiting_;
};

// Renders "<format>:<progress text>"; fails for the filter named in FailFilter.
class TFakeReports : public TScheduleReports {
 public:
  explicit TFakeReports(TFakeHost& host) : host_(host) {}
  std::string FailFilter = "-";
  std::string BadFilter = "-";  // a filter the model's query does not compile
  std::string FailingFilter = "-";  // a filter that compiles and fails in the database
  std::string LoginError;  // non-empty: LogIn raises it
  std::map<std::string, std::string> Filters;

  void LogIn() override {
    host_.Calls.push_back("login");
    if (!LoginError.empty()) throw Exception(LoginError);
  }
  std::vector<TTemplatePage> Pages;

  TRendering Render(const TSchedule&, const std::string& format) override {
    if (host_.Progress == "FILTER:" + FailFilter) throw Exception("sem dados");
    // As a model query's error comes back through the report.
    if (host_.Progress == "FILTER:" + BadFilter)
      throw Exception("Página 1: " + DataFilterErrorText(BadFilter, "variável desconhecida"));
    if (host_.Progress == "FILTER:" + FailingFilter)
      throw Exception("Página 1: " + DataFilterDatabaseErrorText(FailingFilter, "conversion error"));
    return {format, "<doc/>", format + ":" + host_.Progress};
  }
  std::string GroupFilter(const std::string& path) override { return Filters[path]; }
  std::map<std::string, std::string> UserGroups;  // user name: group path
  std::optional<std::string> UserGroup(const std::string& name) override {
    auto found = UserGroups.find(name);
    return found == UserGroups.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
  std::vector<std::string> ExpandUsers(const std::set<std::string>& codes) override {
    std::vector<std::string> users;
    for (const std::string& code : codes) users.push_back("u(" + code + ")");
    return users;
  }
  std::vector<TTemplatePage> TemplatePages(const TRendering&, const std::string&) override { return Pages; }

 private:
  TFakeHost& host_;
};

TSchedule Schedule(int key, int delivery, std::vector<TRecipient> recipients) {
  TSchedule s;
  s.Key = Variant(key);
  s.Guid = "{G}";
  s.Delivery = delivery;
  s.Recipients = std::move(recipients);
  s.Message = "msg";
  return s;
}

class ScheduleRunTest : public ::testing::Test {
 protected:
  ScheduleRunTest() {
    reports_.Filters = {{"root\\A", "F=A"}, {"root\\B", "F=B"}, {"root\\C", "F=C"}};
  }
  void Add(TSchedule schedule) { host_.Due.push_back({schedule.Key, std::move(schedule), {}}); }
  void Run() {
    TScheduleSettings settings;
    settings.DeliveryRoot = scratch_ / "EReports";
    ProcessSchedules(host_, reports_, settings, lock_name_);
  }
  // The state calls and deliveries: no progress lines, the retake and the
  // login only when asked, the commits only when asked.
  std::vector<std::string> StateCalls(bool commits = false, bool preamble = false) const {
    std::vector<std::string> calls;
    for (const std::string& call : host_.Calls) {
      const bool isPreamble = call == "login" || call.rfind("retomar", 0) == 0;
      if (call.rfind("progress", 0) != 0 && (commits || call != "commit") && (preamble || !isPreamble))
        calls.push_back(call);
    }
    return calls;
  }

  ScratchFolder scratch_;
  // Not the servers' lock: a scheduler run elsewhere on the machine is no business of these tests.
  const std::string lock_name_ = std::string(kScheduleLockName) + "-test-" + std::to_string(getpid());
  TFakeHost host_;
  TFakeReports reports_{host_};
  const std::vector<TRecipient> three_groups_{{1, "root\\A"}, {1, "root\\B"}, {1, "root\\C"}};
};

TEST_F(ScheduleRunTest, OneOffScheduleIsSuspendedAfterEachGroupAndNeverFinished) {
  TSchedule s = Schedule(1, 9, three_groups_);
  s.Immediate = true;
  Add(s);
  Run();
  EXPECT_EQ(StateCalls(), (std::vector<std::string>{
                              "ListaParaProcessar", "iniciar 1",
                              "armazenar 1 gmprint 1root\\A", "suspender 1",
                              "armazenar 1 gmprint 1root\\B", "suspender 1",
                              "armazenar 1 gmprint 1root\\C", "suspender 1"}));
  // Each group's own rendering, with its filter as the progress text meanwhile.
  ASSERT_EQ(host_.Stored.size(), 3u);
  EXPECT_EQ(host_.Stored[1].Data, "gmprint:FILTER:F=B");
  EXPECT_EQ(host_.Stored[1].Schema, "<doc/>");
  EXPECT_EQ(host_.Progress, "");
}

// A user is rendered with her own group's filter, named by path or by name;
// a path naming a group she is not in is refused for that row (and only
// that row); an address and a name of no user keep no filter.
TEST_F(ScheduleRunTest, AUserRecipientIsRenderedWithHerOwnGroupsFilterOnly) {
  reports_.UserGroups = {{"gil", "root\\B"}};
  Add(Schedule(1, 9, {{0, "root\\A\\gil"}, {0, "root\\B\\gil"}, {2, "gil"}, {1, "root\\A"}, {2, "x@y.com"}}));
  Run();
  EXPECT_EQ(StateCalls(), (std::vector<std::string>{"ListaParaProcessar", "iniciar 1", "armazenar 1 gmprint 2x@y.com",
                                                    "armazenar 1 gmprint 1root\\A",
                                                    "armazenar 1 gmprint 0root\\B\\gil,2gil", "finalizar 1 gmprint msg"}));
  ASSERT_EQ(host_.Stored.size(), 3u);
  EXPECT_EQ(host_.Stored[0].Data, "gmprint:FILTER:");
  EXPECT_EQ(host_.Stored[1].Data, "gmprint:FILTER:F=A");
  EXPECT_EQ(host_.Stored[2].Data, "gmprint:FILTER:F=B");
}

// The schedule's error is the failure's text, without the statement the
// host names after it.
TEST(ScheduleErrorText, LeavesOutTheFailedStatement) {
  const struct {
    const char* Failure;
    const char* Error;
  } kCases[] = {
      {"x não é um endereço!\r\n(comando de QUILLOMAR.UTILS.SalvarFilaEmail)", "x não é um endereço!"},
      {"falhou\n#CALL:FILA8 QUILLOMAR.UTILS.SalvarFilaEmail(TO=:V8);\r\n", "falhou"},
      {"falhou\r\n(comando de M)\n#CALL M(:V0);", "falhou"},
      {"Página 1: sem dados", "Página 1: sem dados"},
  };
  for (const auto& c : kCases) EXPECT_EQ(ScheduleErrorText(c.Failure), c.Error) << c.Failure;
}

TEST_F(ScheduleRunTest, FailingGroupCallsErroOnceAndStopsThatScheduleOnly) {
  reports_.FailFilter = "F=B";
  Add(Schedule(1, 9, three_groups_));
  Add(Schedule(2, 9, {{2, "rui"}}));
  Run();
  EXPECT_EQ(StateCalls(), (std::vector<std::string>{"ListaParaProcessar", "iniciar 1", "armazenar 1 gmprint 1root\\A",
                                                    "erro 1 sem dados", "iniciar 2", "armazenar 2 gmprint 2rui",
                                                    "finalizar 2 gmprint msg"}));
  // The failed group's progress text is cleared; the third group's is never set.
  const std::vector<std::string>& calls = host_.Calls;
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "progress FILTER:F=C"), 0);
  auto failed = std::find(calls.begin(), calls.end(), "progress FILTER:F=B");
  ASSERT_NE(failed, calls.end());
  EXPECT_EQ(*(failed + 1), "progress ");
}

// Each group's deliveries take effect with the state call after them: the
// one-off's with each suspension, the last group's with the finish, which
// goes with the next start (or at the end of the run). A failing group's are
// dropped by the failure.
TEST_F(ScheduleRunTest, EachGroupsDeliveriesTakeEffectWithTheStateCallAfterThem) {
  TSchedule once = Schedule(1, 9, {{1, "root\\A"}, {1, "root\\B"}});
  once.Immediate = true;
  Add(once);
  Add(Schedule(2, 9, {{1, "root\\A"}, {1, "root\\B"}}));
  TSchedule failing = Schedule(3, 9, {{1, "root\\A"}, {1, "root\\C"}});
  failing.Initiator = "ana";
  Add(failing);
  Add(Schedule(4, 9, {{2, "rui"}}));
  reports_.FailFilter = "F=C";
  Run();
  EXPECT_EQ(StateCalls(true),
            (std::vector<std::string>{
                "ListaParaProcessar",
                "iniciar 1", "armazenar 1 gmprint 1root\\A", "suspender 1", "commit",
                "armazenar 1 gmprint 1root\\B", "suspender 1",
                "iniciar 2", "armazenar 2 gmprint 1root\\A", "commit",
                "armazenar 2 gmprint 1root\\B", "finalizar 2 gmprint msg",
                "iniciar 3", "armazenar 3 gmprint 1root\\A", "armazenar 3 gmprint 0ana", "commit",
                "erro 3 sem dados",
                "iniciar 4", "armazenar 4 gmprint 2rui", "finalizar 4 gmprint msg", "commit"}));
}

// When a start fails with the previous schedule's waiting calls, those take
// effect by themselves first: a finish that fails gives its own schedule the
// error, and the start is tried once more (a start that fails again is a
// refusal, its waiting calls already taken effect).
TEST_F(ScheduleRunTest, AFailedStartTriesTheWaitingCallsAndTheStartEachAlone) {
  host_.FailingCall = "finalizar 1";
  host_.StartAnswers = {{3, "raise"}};
  for (int key : {1, 2, 3}) Add(Schedule(key, 9, {{2, "a"}}));
  Run();
  EXPECT_EQ(StateCalls(true), (std::vector<std::string>{
                                  "ListaParaProcessar",
                                  "iniciar 1", "armazenar 1 gmprint 2a", "finalizar 1 gmprint msg",
                                  "iniciar 2", "commit", "erro 1 finalizar 1 falhou",
                                  "iniciar 2", "armazenar 2 gmprint 2a", "finalizar 2 gmprint msg",
                                  "iniciar 3", "commit", "iniciar 3"}));
}

TEST_F(ScheduleRunTest, RefusedFailedAndBadSchedules) {
  host_.StartAnswers = {{1, "refuse"}, {2, "raise"}};
  Add(Schedule(1, 9, {{2, "a"}}));
  Add(Schedule(2, 9, {{2, "a"}}));
  host_.Due.push_back({Variant(3), {}, "Campo ENTREGA ausente no agendamento"});
  // No recipients: nothing rendered, finished with the run's last format (none yet).
  Add(Schedule(4, 1, {}));
  Run();
  EXPECT_EQ(StateCalls(), (std::vector<std::string>{"ListaParaProcessar", "iniciar 1", "iniciar 2", "iniciar 3",
                                                    "erro 3 Campo ENTREGA ausente no agendamento", "iniciar 4",
                                                    "finalizar 4  msg"}));
}

TEST_F(ScheduleRunTest, ScheduleWithoutRecipientsFinishesWithThePreviousFormat) {
  Add(Schedule(1, 3, {{2, "a"}}));
  Add(Schedule(2, 9, {}));
  Run();
  EXPECT_EQ(StateCalls().back(), "finalizar 2 html msg");
}

TEST_F(ScheduleRunTest, EachStoredResultNamesOnlyItsOwnGroup) {
  TSchedule s = Schedule(1, 9, {{1, "root\\A"}, {0, "root\\B\\bia"}, {2, "rui"}});
  s.Initiator = "ana";
  Add(s);
  Run();
  EXPECT_EQ(StateCalls(), (std::vector<std::string>{
                              "ListaParaProcessar", "iniciar 1",
                              "armazenar 1 gmprint 2rui", "armazenar 1 gmprint 0ana",
                              "armazenar 1 gmprint 1root\\A", "armazenar 1 gmprint 0ana",
                              "armazenar 1 gmprint 0root\\B\\bia", "armazenar 1 gmprint 0ana",
                              "finalizar 1 gmprint msg"}));
}

TEST_F(ScheduleRunTest, PdfMailCarriesReportAndAttachmentsToExpandedUsers) {
  TSchedule s = Schedule(1, kDeliverPdfMail, {{1, "root\\A"}, {0, "root\\A\\ana"}});
  s.Message = "";
  s.Description = std::string("Vendas Ação"_w);
  s.Attachments = {{"tabela.csv", "a;b"}};
  Add(s);
  Run();
  EXPECT_EQ(StateCalls()[2], "SalvaMsgMulti 1 u(0root\\A\\ana),u(1root\\A)");
  ASSERT_EQ(host_.Mails.size(), 1u);
  const TMailMessage mail = ReadMimeMessage(host_.Mails[0]);
  EXPECT_EQ(mail.Subject, "Relatorio Vendas Aao");
  ASSERT_EQ(mail.Attachments.size(), 2u);
  EXPECT_EQ(mail.Attachments[0].Name, "relatorio.pdf");
  EXPECT_EQ(mail.Attachments[0].Bytes, "pdf:FILTER:F=A");
  EXPECT_EQ(mail.Attachments[1].Bytes, "a;b");
}

TEST_F(ScheduleRunTest, HtmlMailHoldsTheEscapedBodyAndTheReport) {
  TSchedule s = Schedule(1, kDeliverHtmlMail, {{2, "rui"}});
  s.BodyText = "Oi <b>";
  s.Description = "Mensal";
  Add(s);
  Run();
  ASSERT_EQ(host_.Mails.size(), 1u);
  const TMailMessage mail = ReadMimeMessage(host_.Mails[0]);
  EXPECT_EQ(mail.Subject, "Mensal");
  EXPECT_NE(mail.Html.find("Oi &lt;b&gt;</font>"), std::string::npos);
  EXPECT_NE(mail.Html.find("<br>html:FILTER:"), std::string::npos);
  EXPECT_TRUE(mail.Attachments.empty());
}

TEST_F(ScheduleRunTest, PdfFileLandsUnderTheDeliveryRoot) {
  TSchedule s = Schedule(1, kDeliverPdfFile, {{2, "rui"}});
  s.BodyText = "\\pasta\\que\\falta";
  Add(s);
  Run();
  EXPECT_EQ(scratch_.Read("EReports/unamed.pdf"), "pdf:FILTER:");
  EXPECT_EQ(StateCalls().back(), "finalizar 1 pdf msg");
}

// A display name with its address goes to the address; a list, a header
// smuggled in, a bare name or a bad address is skipped and the rest go.
TEST_F(ScheduleRunTest, TemplateMailingQueuesOneMailPerMailbox) {
  TSchedule s = Schedule(1, 1, {{2, "rui"}});
  s.PerRecipientHtml = true;
  reports_.Pages = {{"ana@exemplo.com", "<p>A</p>"}, {"", "<p>-</p>"}, {"bia@exemplo.com, caio@exemplo.com", "<p>B</p>"},
                    {"davi@exemplo.com\r\nBcc: eva@exemplo.com", "<p>D</p>"}, {"Fulano <fabio@exemplo.com>", "<p>F</p>"}, {"Fulano", "<p>G</p>"},
                    {"gil@x", "<p>G</p>"}, {"<hugo@exemplo.com> ivo@exemplo.com", "<p>H</p>"}};
  Add(s);
  Run();
  EXPECT_EQ(StateCalls(), (std::vector<std::string>{"ListaParaProcessar", "iniciar 1",
                                                    "SalvarFilaEmail 1 ana@exemplo.com msg <p>A</p>",
                                                    "SalvarFilaEmail 1 fabio@exemplo.com msg <p>F</p>",
                                                    "armazenar 1 html 2rui,1ana@exemplo.com,1fabio@exemplo.com", "finalizar 1 pdf msg"}));
}

// A group whose filter does not compile, or fails in the database, fails its
// schedule naming the groups that share it, the filter, what went wrong and
// how to write it again.
TEST_F(ScheduleRunTest, AFilterThatDoesNotCompileNamesItsGroupsAndTheCommandThatMendsIt) {
  reports_.Filters["root\\D"] = "F=B";
  reports_.BadFilter = "F=B";
  reports_.FailingFilter = "F=C";
  Add(Schedule(1, 9, {{1, "root\\A"}, {1, "root\\B"}, {0, "root\\D\\ana"}}));
  Add(Schedule(2, 9, {{1, "root\\C"}}));
  Run();
  const std::vector<std::string> calls = StateCalls();
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[5], "erro 2 O filtro de dados quillomar_std_filter \"F=C\" do grupo root\\C falha no banco de dados; "
                      "escreva-o de novo com: kuvhost group add root\\C --filter \"quillomar_std_filter=" +
                          std::string("<condição>\" (por exemplo cliente.uf = 'SP'). "_w) + "Página 1: " +
                          DataFilterDatabaseErrorText("F=C", "conversion error"));
  EXPECT_EQ(calls[2], "armazenar 1 gmprint 1root\\A");
  EXPECT_EQ(calls[3], "erro 1 " + DataFilterFailure({"F=B", {"1root\\B", "0root\\D\\ana"}},
                                                     "Página 1: " + DataFilterErrorText("F=B", "variável desconhecida")));
  EXPECT_EQ(calls[3].rfind("erro 1 O filtro de dados quillomar_std_filter \"F=B\" do grupo root\\B, root\\D ", 0), 0u);
  EXPECT_NE(calls[3].find("kuvhost group add root\\B --filter \"quillomar_std_filter=<condi"), std::string::npos);
}

// The scheduler logs in once a schedule is due and before it starts any: a
// failed login ends the run with its error and leaves every schedule due.
TEST_F(ScheduleRunTest, LoginComesBeforeAnyStartAndAFailedOneStartsNothing) {
  Run();
  EXPECT_EQ(StateCalls(false, true), (std::vector<std::string>{"retomar 120", "ListaParaProcessar"}));
  host_.Calls.clear();
  Add(Schedule(1, 9, {{2, "a"}}));
  Add(Schedule(2, 9, {{2, "a"}}));
  Run();
  EXPECT_EQ(StateCalls(false, true), (std::vector<std::string>{"retomar 120", "ListaParaProcessar", "login", "iniciar 1",
                                                               "armazenar 1 gmprint 2a", "finalizar 1 gmprint msg",
                                                               "iniciar 2", "armazenar 2 gmprint 2a",
                                                               "finalizar 2 gmprint msg"}));
  host_.Calls.clear();
  reports_.LoginError = "Não é possível autenticar o usuário. Senha inválida.";
  try {
    Run();
    ADD_FAILURE() << "the run went on without its login";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), reports_.LoginError);
  }
  EXPECT_EQ(StateCalls(false, true), (std::vector<std::string>{"retomar 120", "ListaParaProcessar", "login"}));
}

// Schedules a dead run left started come back due before the listing, each
// retake logged; they are then run as any due schedule.
TEST_F(ScheduleRunTest, StaleSchedulesAreRetakenBeforeTheListing) {
  host_.Stale = {{Variant(7), 1, 2}};
  Add(Schedule(7, 9, {{2, "a"}}));
  Run();
  EXPECT_EQ(StateCalls(false, true),
            (std::vector<std::string>{"retomar 120", "ListaParaProcessar", "login", "iniciar 7",
                                      "armazenar 7 gmprint 2a", "finalizar 7 gmprint msg"}));
}

TEST_F(ScheduleRunTest, BusyLockMakesTheRunReturnWithoutAnyCall) {
  std::promise<void> held, done;
  std::thread holder([&] {
    TMutex lock(lock_name_);
    lock.Acquire();
    held.set_value();
    done.get_future().wait();
    lock.Release();
  });
  held.get_future().wait();
  Add(Schedule(1, 9, {{2, "a"}}));
  const auto start = std::chrono::steady_clock::now();
  Run();
  const auto waited = std::chrono::steady_clock::now() - start;
  done.set_value();
  holder.join();
  EXPECT_GE(waited, std::chrono::milliseconds(500));
  EXPECT_TRUE(host_.Calls.empty());
  // Once free, the next run goes ahead.
  Run();
  EXPECT_FALSE(host_.Calls.empty());
}

}  // namespace
}  // namespace kuv::Reports
