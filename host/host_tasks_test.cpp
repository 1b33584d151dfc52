#include "host/host_tasks.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "host/host.h"
#include "host/host_services.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"

using namespace kuv;

namespace {

const ScratchProgramFolder kProgramInTempFolder("kuvhost");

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
  tasks.Cancel(77, "joao", false);
  EXPECT_TRUE(joao.Cancel().Cancelled());
  EXPECT_FALSE(maria.Cancel().Cancelled());
  tasks.Cancel(77, "admin", true);
  EXPECT_TRUE(maria.Cancel().Cancelled());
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
  finished("quillomar.contas.Grava",
           {{"Senha", Variant("s1")}, {"password", Variant("s2")}, {"PASSWD", Variant("s3")}, {"pwd", Variant("s4")},
            {"SessionKey", Variant("s5")}, {"APIKEY", Variant("s6")}, {"puk", Variant("comum")}, {"NOME", Variant("ana")}},
           "maria");
  auto journal = tasks.Journal("");
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[0].Task.Params, "puk=***\r\nPRK=***\r\n");
  EXPECT_EQ(journal[1].Task.Params,
            "Senha=***\r\npassword=***\r\nPASSWD=***\r\npwd=***\r\nSessionKey=***\r\nAPIKEY=***\r\npuk=comum\r\nNOME=ana\r\n");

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
    EXPECT_EQ(users("chefe", "admin", blame), blame ? "maria;" : "admin;maria;") << blame;
  }
}
