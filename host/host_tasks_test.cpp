/*
 * Exercises the task table through a THost: who may cancel, what the journal keeps or hides, and
 * what each reader gets from the host services. The tests drive Start, SetStep, NoteCall and
 * Finish by hand on requests whose methods are never run, so method names and parameters can be
 * invented freely. A request has to outlive its running entry, because the table points to it
 * until Finish. Tests that read through THostServices depend on the reader's name and group, while
 * direct calls to Journal and List see the rows of all users.
 */
#include "host/host_tasks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "host/host.h"
#include "host/host_services.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"

using namespace kuv;

namespace {

// Built during static initialisation, so it is in place before the first test makes a THost.
const ScratchProgramFolder kProgramInTempFolder("kuvhost");

// Returns an empty text when f raises nothing, so a cancel that wrongly succeeds shows up as a
// mismatch. Exceptions of other types pass through and fail the test.
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "";
}

}  // namespace

TEST(HostTasks, OnlyTheTasksUserOrAnAdministratorCancelsIt) {
  THost host({});
  THostRequest maria(host, "quillomar.vendas.Todas", {}, "maria", "");
  maria.SetSession(7);
  maria.SetRequestId(4242);
  THostTasks& tasks = host.Tasks();
  int32_t number = tasks.Start(maria);
  maria.SetTask(number);
  ASSERT_EQ(tasks.List().size(), 1u);
  EXPECT_EQ(tasks.List()[0].Session, 7);
  EXPECT_EQ(tasks.List()[0].RequestId, 4242);

  EXPECT_EQ(MessageOf([&] { tasks.Cancel(4242, "joao", false); }),
            std::string("Somente o usuário da tarefa ou um administrador pode cancelá-la"_w));
  EXPECT_FALSE(maria.Cancel().Cancelled());
  EXPECT_EQ(MessageOf([&] { tasks.Cancel(number, "maria", false); }),  // a task number is no request number
            std::string("Requisição "_w) + std::to_string(number) + std::string(" não está em execução"_w));
  tasks.Cancel(4242, "MARIA", false);  // user names compare ignoring case
  EXPECT_TRUE(maria.Cancel().Cancelled());

  THostRequest joao(host, "x", {}, "joao", "");
  joao.SetSession(8);
  int32_t other = tasks.Start(joao);
  tasks.CancelSession(8, "admin", true);
  EXPECT_TRUE(joao.Cancel().Cancelled());

  tasks.Finish(number, 12, "OK");
  tasks.Finish(other, 3, std::string("Execução cancelada"_w));
  // The filter ignores case and looks at the method name, so it finds maria's row and leaves out
  // joao's method "x".
  auto journal = tasks.Journal("VENDAS");
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].Milliseconds, 12);
  EXPECT_TRUE(tasks.List().empty());
}

// Request numbers are drawn by each client: two may meet, and a request of
// no client draws its own.
TEST(HostTasks, ARequestNumberCancelsOnlyTheTasksTheCallerMayCancel) {
  THost host({});
  THostTasks& tasks = host.Tasks();
  THostRequest maria(host, "a", {}, "maria", ""), joao(host, "b", {}, "joao", ""), own(host, "c", {}, "", "");
  maria.SetRequestId(77);
  joao.SetRequestId(77);
  tasks.Start(maria);
  tasks.Start(joao);
  tasks.Start(own);
  // Both tasks have number 77. Maria's is skipped without an error because joao's own was
  // cancelled by the same call.
  tasks.Cancel(77, "joao", false);
  EXPECT_TRUE(joao.Cancel().Cancelled());
  EXPECT_FALSE(maria.Cancel().Cancelled());
  tasks.Cancel(77, "admin", true);
  EXPECT_TRUE(maria.Cancel().Cancelled());
  // The list is in starting order, so the last entry is own's, with the number that Start drew for
  // it.
  const int32_t drawn = tasks.List().back().RequestId;
  EXPECT_GE(drawn, 0);
  tasks.Cancel(drawn, "", false);
  EXPECT_TRUE(own.Cancel().Cancelled());
}

TEST(HostTasks, NestedRequestsShareTheOuterCancellation) {
  THost host({});
  THostRequest outer(host, "a", {}, "maria", "VENDAS");
  THostRequest inner(outer, "b", {});
  EXPECT_EQ(inner.User(), "maria");
  EXPECT_EQ(inner.DataSource(), "VENDAS");
  // Cancelling after inner exists shows that both share one cancellation; a state copied at
  // construction would miss it.
  outer.Cancel().Cancel();
  EXPECT_TRUE(inner.Cancel().Cancelled());
}

TEST(HostTasks, TheJournalKeepsSecretsHiddenAndOtherUsersRowsForAdministrators) {
  THost host({});
  THostTasks& tasks = host.Tasks();
  auto finished = [&](const std::string& method, THostValues params, const std::string& user) {
    THostRequest request(host, method, std::move(params), user, "");
    tasks.Finish(tasks.Start(request), 1, "OK");
  };
  finished("kuvsystem.users.BuildRootAccessList", {{"puk", Variant("y-publico")}, {"PRK", Variant("x-privado")}}, "admin");
  // Outside users.BuildRootAccessList, "puk" is an ordinary name, so its value stays readable in
  // the expected text.
  finished("quillomar.contas.Grava",
           {{"Senha", Variant("s1")}, {"password", Variant("s2")}, {"PASSWD", Variant("s3")}, {"pwd", Variant("s4")},
            {"SessionKey", Variant("s5")}, {"APIKEY", Variant("s6")}, {"puk", Variant("comum")}, {"NOME", Variant("ana")}},
           "maria");
  auto journal = tasks.Journal("");
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[0].Task.Params, "puk=***\r\nPRK=***\r\n");
  EXPECT_EQ(journal[1].Task.Params,
            "Senha=***\r\npassword=***\r\nPASSWD=***\r\npwd=***\r\nSessionKey=***\r\nAPIKEY=***\r\npuk=comum\r\nNOME=ana\r\n");

  // Returns the users of the rows the reader gets, in row order, each followed by a semicolon.
  // blame chooses which of the two journal queries is asked.
  auto users = [&](const std::string& reader, const std::string& group, bool blame) {
    IntfPtr<THostServices> services(new THostServices(host, reader, group));
    IntfPtr<IkuvData> rows =
        blame ? services->TransLogBlame("quillomar.contas", "ana") : services->TransLogQuery("", "", 0, 0, "");
    std::string seen;
    for (rows->First(); !rows->Eof(); rows->Next()) seen += rows->FieldText("USER") + ";";
    return seen;
  };
  for (bool blame : {false, true}) {
    EXPECT_EQ(users("joao", "USUARIOS", blame), "") << blame;
    EXPECT_EQ(users("MARIA", "USUARIOS", blame), "maria;") << blame;
    // The right comes from the group and not the name: chefe has no rows of its own, yet the group
    // "admin" shows everyone's. The blame query gives only maria's row, as admin's call was to a
    // different method.
    EXPECT_EQ(users("chefe", "admin", blame), blame ? "maria;" : "admin;maria;") << blame;
  }
}

// One user's flood of calls leaves the other users' rows in the journal:
// each keeps its own last kJournalSize (names ignoring case).
TEST(HostTasks, TheJournalKeepsTheLastRowsOfEachUserApart) {
  THost host({});
  THostTasks& tasks = host.Tasks();
  auto finished = [&](const std::string& user, int n) {
    THostRequest request(host, "kuvsystem.system.now", {{"N", Variant(n)}}, user, "");
    tasks.Finish(tasks.Start(request), 1, "OK");
  };
  // These rows are older than the flood, so a window shared by all users would lose them first.
  finished("admin", -1);
  finished("bob", -2);
  // 1005 calls, numbered 0 to 1004, with the two spellings taking turns. Counted as one user they
  // leave 5 to 1004; counted apart, each spelling would stay near 500 and nothing would be
  // dropped.
  for (int n = 0; n < static_cast<int>(THostTasks::kJournalSize) + 5; ++n) finished(n % 2 ? "ana" : "ANA", n);
  finished("admin", -3);
  const std::vector<THostJournalEntry> journal = tasks.Journal("");
  ASSERT_EQ(journal.size(), THostTasks::kJournalSize + 3);
  EXPECT_EQ(journal.front().Task.Params, "N=-1\r\n");
  EXPECT_EQ(journal[1].Task.Params, "N=-2\r\n");
  EXPECT_EQ(journal[2].Task.Params, "N=5\r\n") << "ana's oldest five left";
  EXPECT_EQ(journal.back().Task.Params, "N=-3\r\n");
}

// A name is secret by the words it holds, wherever they stand and in any
// case, or by its KEY ending; the key pair only for the root's access list.
TEST(HostTasks, SecretParametersAreKnownByTheWordsTheirNamesHold) {
  struct Case {
    const char* Method;
    const char* Name;
    bool Secret;
  };
  // The near misses matter as much as the hits: SENH, TOKE and PASS are cut short of a secret
  // word, and KEYWORD holds KEY but does not end in it. A method matches with its leading
  // qualifier or without, but xusers shows that the part before the last dot must match whole.
  const Case cases[] = {
      {"quillomar.contas.Grava", "NOVA_SENHA", true},
      {"quillomar.contas.Grava", "senha_smtp", true},
      {"quillomar.contas.Grava", "OldPassword", true},
      {"quillomar.contas.Grava", "SMTP_PASSWD", true},
      {"quillomar.contas.Grava", "dbpwd", true},
      {"quillomar.contas.Grava", "ClientSecret", true},
      {"quillomar.contas.Grava", "access_token", true},
      {"quillomar.contas.Grava", "TOKENS_USADOS", true},
      {"quillomar.contas.Grava", "ApiKey", true},
      {"quillomar.contas.Grava", "key", true},
      {"kuvsystem.INTFCUST.ReadKey", "key", false},  // a setting's path
      {"intfcust.writekey", "KEY", false},
      {"kuvsystem.INTFCUST.WriteKey", "APIKEY", true},
      {"quillomar.contas.Grava", "KEYWORD", false},
      {"quillomar.contas.Grava", "CHAVE", false},
      {"quillomar.contas.Grava", "SENH", false},
      {"quillomar.contas.Grava", "TOKE", false},
      {"quillomar.contas.Grava", "PASS", false},
      {"quillomar.contas.Grava", "", false},
      {"quillomar.contas.Grava", "puk", false},
      {"kuvsystem.users.BuildRootAccessList", "puk", true},
      {"users.BuildRootAccessList", "PRK", true},
      {"kuvsystem.users.BuildRootAccessList", "NOME", false},
      {"kuvsystem.xusers.BuildRootAccessList", "prk", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSecretParameter(c.Method, c.Name), c.Secret) << c.Method << " " << c.Name;
}

// Who sees whom: a user lists its own running tasks and sessions (names
// ignore case), an administrator every one.
TEST(HostTasks, TheListsShowAUserItsOwnTasksAndSessionsAndAnAdministratorAll) {
  THost host({});
  // Held by pointer because the task table keeps each request's address, which must not change
  // when the vector grows.
  std::vector<std::unique_ptr<THostRequest>> running;
  for (const char* user : {"ana", "ADMIN", "bia"}) {
    running.push_back(std::make_unique<THostRequest>(host, "quillomar.vendas.Todas", THostValues{}, user, ""));
    running.back()->SetSession(static_cast<int32_t>(running.size()) + 100);  // sessions of no login
    host.Tasks().Start(*running.back());
    host.Sessions().Open({user, "USUARIOS"}, "PC");
  }
  auto users = [&](const std::string& reader, const std::string& group, bool sessions) {
    IntfPtr<THostServices> services(new THostServices(host, reader, group));
    IntfPtr<IkuvData> rows = sessions ? services->SessionList() : services->TaskList();
    std::string seen;
    for (rows->First(); !rows->Eof(); rows->Next()) seen += rows->FieldText("USER") + ";";
    return seen;
  };
  for (bool sessions : {false, true}) {
    SCOPED_TRACE(sessions ? "sessions" : "tasks");
    const std::string anas = sessions ? "ana;ana;" : "ana;";  // a login's and a task's of no login
    EXPECT_EQ(users("ANA", "USUARIOS", sessions), anas);
    EXPECT_EQ(users("carla", "USUARIOS", sessions), "");
    // ADMINS is not the administrators' group, so a similar name gives no extra rows.
    EXPECT_EQ(users("chefe", "ADMINS", sessions), "");
    // For sessions, the three logins come first and then the three sessions known only from their
    // tasks.
    EXPECT_EQ(users("chefe", "admin", sessions), sessions ? "ana;ADMIN;bia;ana;ADMIN;bia;" : "ana;ADMIN;bia;");
  }
}

// What a task did stays with its journal entry and shows where the journal
// is listed: the steps it showed (not the clearing ones), the latest ones
// when there were more than the journal keeps, and the methods it called.
TEST(HostTasks, TheJournalKeepsTheStepsATaskShowedAndTheMethodsItCalled) {
  THost host({});
  THostTasks& tasks = host.Tasks();
  THostRequest request(host, "kuvreports.reports.processschedule", {}, "SYSTEM", "");
  const int32_t number = tasks.Start(request);
  // Three calls leave two steps: the empty one only clears the text, while "FILTER:" is text and
  // counts.
  tasks.SetStep(number, "FILTER:UF='SP'");
  tasks.SetStep(number, "");
  tasks.SetStep(number, "FILTER:");
  // Spellings that differ in case are one method, counted three times under the spelling seen
  // first.
  for (const char* method : {"quillomar.relatorios_agenda.iniciar", "quillomar.relatorios_agenda.suspender",
                             "QUILLOMAR.RELATORIOS_AGENDA.SUSPENDER", "quillomar.relatorios_agenda.suspender"})
    tasks.NoteCall(number, method);
  // Numbers that are not running are ignored, so neither line may leave a trace in the journal.
  tasks.NoteCall(number + 1, "not.running");
  tasks.SetStep(number + 1, "not running");
  tasks.Finish(number, 5, "OK");

  const std::vector<THostJournalEntry> journal = tasks.Journal("processschedule");
  ASSERT_EQ(journal.size(), 1u);
  ASSERT_EQ(journal[0].Task.Steps.size(), 2u);
  EXPECT_EQ(journal[0].Task.Steps[0].Text, "FILTER:UF='SP'");
  EXPECT_EQ(journal[0].Task.Steps[1].Text, "FILTER:");
  EXPECT_LE(journal[0].Task.Steps[0].Time, journal[0].Task.Steps[1].Time);
  EXPECT_LE(journal[0].Task.Started, journal[0].Task.Steps[0].Time);

  IntfPtr<THostServices> admin(new THostServices(host, "root", "ADMIN"));
  IntfPtr<IkuvData> rows = admin->TransLogQuery("", "", 0, 0, "");
  rows->First();
  ASSERT_FALSE(rows->Eof());
  EXPECT_EQ(rows->FieldText("CALLS"),
            "quillomar.relatorios_agenda.iniciar=1\r\nquillomar.relatorios_agenda.suspender=3\r\n");
  // Each line starts with 12 characters of time and a space, hence the 13 per step below.
  const std::string steps = rows->FieldText("STEPS");
  // "hh:nn:ss.zzz text" lines.
  ASSERT_EQ(steps.size(), 2 * 13 + std::string("FILTER:UF='SP'\r\nFILTER:\r\n").size()) << steps;
  EXPECT_EQ(steps.substr(2, 1) + steps.substr(5, 1) + steps.substr(8, 1) + steps.substr(12, 1), "::. ");
  EXPECT_EQ(steps.substr(13, 16), "FILTER:UF='SP'\r\n");
  EXPECT_EQ(steps.substr(steps.size() - 9), "FILTER:\r\n");
}

TEST(HostTasks, ALongRunningTaskKeepsItsLatestStepsAndItsFirstCalledMethods) {
  THost host({});
  THostTasks& tasks = host.Tasks();
  THostRequest request(host, "longo", {}, "ana", "");
  const int32_t number = tasks.Start(request);
  const size_t steps = kStepHistoryLimit + 6, methods = kCalledMethodsLimit + 1;
  // With the long step set below, 71 steps are shown: 70 here, numbered 0 to 69, and one more.
  // Keeping 64 drops the first seven, so "passo 7" is the oldest left.
  for (size_t i = 0; i < steps; ++i) tasks.SetStep(number, "passo " + std::to_string(i));
  // m0 to m63 fill the 64 places and m64 is dropped.
  for (size_t i = 0; i < methods; ++i) tasks.NoteCall(number, "m" + std::to_string(i));
  tasks.NoteCall(number, "m0");
  // 265 bytes are cut to 255.
  tasks.SetStep(number, std::string(kStepTextLimit + 10, 'x'));
  tasks.Finish(number, 1, "OK");

  const THostTask task = tasks.Journal("longo").at(0).Task;
  ASSERT_EQ(task.Steps.size(), kStepHistoryLimit);
  EXPECT_EQ(task.Steps.front().Text, "passo 7");
  EXPECT_EQ(task.Steps.back().Text, std::string(kStepTextLimit, 'x'));
  ASSERT_EQ(task.Calls.size(), kCalledMethodsLimit);
  EXPECT_EQ(task.Calls.front().Method, "m0");
  EXPECT_EQ(task.Calls.front().Count, 2);
  EXPECT_EQ(task.Calls.back().Method, "m" + std::to_string(kCalledMethodsLimit - 1));
}
