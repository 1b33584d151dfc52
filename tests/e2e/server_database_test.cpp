// Two `kuvhost serve` processes of one installation, in program folders of
// their own, sharing a database on a
// Firebird server of the test's own: the first attachment gives the
// database the system tables and the sales sample, Windows-1252 texts
// round-trip, writes made through both hosts at once all arrive, and a
// compiled multidimensional query answers alike through either host.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "host/firebird_server_for_tests.h"
#include "host/serve_process_for_tests.h"
#include "host/session_revocations.h"
#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"
#include "server/common/remote/kuv_call.h"
#include "tests/e2e/session_calls_for_tests.h"

namespace kuv {
namespace {

std::string Programs() {
  std::string programs(KUVHOST_PATH);
  return programs.substr(0, programs.rfind('/') + 1);
}

void CopyFolder(const std::string& from, const std::string& to, const char* pattern) {
  ForceDirectories(to);
  for (const std::string& file : ListFiles(from, pattern)) WriteFileAtomic(to + "/" + file, ReadFileBytes(from + "/" + file));
}

// Each row's fields joined by "|", a line per row, called in the client's own session.
std::string Rows(const std::string& method, const std::vector<std::string>& names, const std::vector<Variant>& values,
                 const std::string& address) {
  return test::RowsIn(address, {}, method, names, values);
}

class ServerDatabase : public ::testing::Test {
 protected:
  static constexpr const char* kHostNames[] = {"serve-a", "serve-b"};

  void SetUp() override {
    firebird_ = std::make_unique<test::TFirebirdServerForTests>(folder_.Path());
    if (!firebird_->Started()) GTEST_SKIP() << "No Firebird server of the test's own: " << firebird_->Why();
    // Two program folders of one installation: only the database (and the root key) is shared.
    database_ = firebird_->CreateDatabase("quillomar");
    const std::string& database = database_;
    const std::string kuvhost = std::string(KUVHOST_PATH) + " --lib " + KUVSYSTEM_PATH + " --lib " + TESTLIB_PATH;
    for (const char* name : kHostNames) {
      const std::string host = folder_ / (std::string("host-") + name);
      PrepareProgramFolder(host, database);
      if (!hosts_.empty())
        WriteFileAtomic(host + "/kuvroot.key", ReadFileBytes(folder_ / "host-serve-a/kuvroot.key"), 0600);
      hosts_.push_back(std::make_unique<TServeProcess>(kuvhost, host, name));
      addresses_.push_back(hosts_.back()->Address());
      ASSERT_NE(addresses_.back(), "") << ReadFileBytes(host + "/" + name + ".err");
    }
  }
  void PrepareProgramFolder(const std::string& host, const std::string& database) {
    ForceDirectories(host);
    WriteFileAtomic(host + "/kuvserver.ini", "[DATASOURCES]\r\nQUILLOMAR=" + database + "\r\n[DATASOURCE_OPTIONS]\r\n" +
                                                 firebird_->AccountSettings() + "SAMPLE_SALES=200\r\n[SERVER]\r\nPORT=0\r\n");
    WriteFileAtomic(host + "/kuvclient.ini", "[CLIENT]\r\nTIMEOUT=60000\r\n");
    for (const char* file : {"quillomar.kuv", "kuvsystem.kuv"}) WriteFileAtomic(host + "/" + file, ReadFileBytes(Programs() + file));
    CopyFolder(Programs() + "schema", host + "/schema", "*.sql");
    CopyFolder(MDMETA_FOLDER, host + "/mdmeta", "*.*");
  }
  void TearDown() override {
    // A host that stopped with an error (a sanitizer's report among them) shows its error output.
    for (size_t i = 0; i < hosts_.size(); ++i)
      EXPECT_EQ(hosts_[i]->Stop(), 0) << ReadFileBytes(folder_ / ("host-" + std::string(kHostNames[i]) + "/" + kHostNames[i] + ".err"));
    hosts_.clear();
    firebird_.reset();
  }

  // `kuvhost user ...` of the hosts' installation, the password (if any) on
  // its input; answers its exit status.
  int UserCommand(const std::string& args, const std::string& password = {}) {
    const std::string host = folder_ / "host-serve-a";
    WriteFileAtomic(host + "/senha-nova", password + "\n", 0600);
    const std::string command = "env KUV_PROGRAM_PATH=" + host + "/kuvhost " + KUVHOST_PATH + " --lib " + KUVSYSTEM_PATH +
                                " user " + args + " <" + host + "/senha-nova >/dev/null 2>>" + host + "/user.err";
    return TTestProcess(command).Wait();
  }

  ScratchFolder folder_;
  std::unique_ptr<test::TFirebirdServerForTests> firebird_;
  std::string database_;  // its location on the server
  std::vector<std::unique_ptr<TServeProcess>> hosts_;
  std::vector<std::string> addresses_;
};

TEST_F(ServerDatabase, TwoHostsShareTheSampleTheirWritesAndCompiledQueries) {
  // The sample, made once at the first attachment, read alike through both hosts.
  const std::string totals = Rows("quillomar.vendas.TotalPorUF", {}, {}, addresses_[0]);
  EXPECT_NE(totals.find("|"), std::string::npos);
  EXPECT_EQ(Rows("quillomar.vendas.TotalPorUF", {}, {}, addresses_[1]), totals);
  const std::string customers = Rows("quillomar.clientes.Lista", {}, {}, addresses_[1]);
  EXPECT_EQ(std::count(customers.begin(), customers.end(), '\n'), 20) << customers;

  // Inserts through both hosts at once, two threads each: none is lost, and
  // each name comes back byte for byte through the other host.
  constexpr int kPerThread = 15;
  const std::string accented("Ação São João ñ"_w), city("Belém"_w);
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        const int id = 10000 + t * 100 + i;
        try {
          KuvCall("quillomar.clientes.Insere", std::vector<std::string>{"CLIENTE", "NOME", "CIDADE", "UF"},
                  std::vector<Variant>{Variant(id), Variant(accented + " " + std::to_string(id)), Variant(city),
                                       Variant("PA")},
                  addresses_[t % 2]);
        } catch (const std::exception& e) {
          ADD_FAILURE() << "insert " << id << " through host " << t % 2 << ": " << e.what();
        }
      }
    });
  for (std::thread& w : writers) w.join();
  const std::string found = Rows("quillomar.clientes.Busca", {"NOME", "UF", "CLIENTE"},
                                 {Variant(accented + "%"), Variant("PA"), Variant::Null()}, addresses_[0]);
  EXPECT_EQ(std::count(found.begin(), found.end(), '\n'), 4 * kPerThread) << found;
  EXPECT_EQ(Rows("quillomar.clientes.Le", {"CLIENTE"}, {Variant(10101)}, addresses_[0]),
            "10101|" + accented + " 10101|" + city + "|PA|\n");

  // A compiled query: the states of the customers, the new ones' among them.
  const std::string states = Rows("mdq.run", {"QUERY"}, {Variant("select distinct cliente.uf")}, addresses_[1]);
  EXPECT_NE(states.find("PA|"), std::string::npos) << states;
  EXPECT_EQ(Rows("mdq.run", {"QUERY"}, {Variant("select distinct cliente.uf")}, addresses_[0]), states);
}

// A user's password changed or the user removed on the command line, or
// removed through one host, while both hosts serve from program folders of
// their own: the user's sessions opened before end in both hosts at once; a
// new login and other users' sessions go on.
TEST_F(ServerDatabase, AHostWhoseAttachmentsTheServerEndedAttachesAgain) {
  // One worker: every call runs on the attachment the server ends.
  const std::string folder = folder_ / "host-one-worker";
  PrepareProgramFolder(folder, database_);
  WriteFileAtomic(folder + "/kuvserver.ini", ReadFileBytes(folder + "/kuvserver.ini") + "WORKERS=1\r\n");
  // Of the same installation: the users serve-a added are its users.
  WriteFileAtomic(folder + "/kuvroot.key", ReadFileBytes(folder_ / "host-serve-a/kuvroot.key"), 0600);
  TServeProcess host(std::string(KUVHOST_PATH) + " --lib " + KUVSYSTEM_PATH, folder, "serve-one", TServeUsers::None);
  const std::string address = host.Address();
  ASSERT_NE(address, "") << host.Output();
  const std::string customer = Rows("quillomar.clientes.Le", {"CLIENTE"}, {Variant(4)}, address);
  ASSERT_NE(customer, "");

  firebird_->EndAttachments(database_);
  // The call that finds the attachment gone may fail with the server's text;
  // the calls after it run on a new attachment, reads and writes alike.
  test::ErrorIn(address, {}, "quillomar.clientes.Le", {"CLIENTE"}, {Variant(4)});
  EXPECT_EQ(Rows("quillomar.clientes.Le", {"CLIENTE"}, {Variant(4)}, address), customer);
  EXPECT_EQ(test::ErrorIn(address, {}, "quillomar.clientes.Insere", {"CLIENTE", "NOME", "CIDADE", "UF"},
                          {Variant(20001), Variant("Depois do fim"), Variant("Natal"), Variant("RN")}),
            "");
  EXPECT_EQ(host.Stop(), 0) << host.Output();
}

TEST_F(ServerDatabase, SessionsOfAUserChangedOrRemovedOnTheCommandLineEndInEveryHost) {
  const std::string invalid(kInvalidSessionText), password = test::kTestUsers[0].Password;
  const auto now = [](const std::string& address, const std::string& key) {
    return test::ErrorIn(address, key, "kuvsystem.system.now", {}, {});
  };
  const std::string anaA = test::LoginAt(addresses_[0], "ana", password);
  const std::string anaB = test::LoginAt(addresses_[1], "ana", password);
  const std::string admin = test::LoginAt(addresses_[0], "admin", test::kTestUsers[2].Password);
  ASSERT_EQ(UserCommand("passwd ana", password), 0) << ReadFileBytes(folder_ / "host-serve-a/user.err");
  EXPECT_EQ(now(addresses_[0], anaA), invalid);
  EXPECT_EQ(now(addresses_[1], anaB), invalid);
  EXPECT_EQ(now(addresses_[0], admin), "");
  EXPECT_EQ(now(addresses_[1], test::LoginAt(addresses_[1], "ana", password)), "");

  ASSERT_EQ(UserCommand("add carla --group USUARIOS", "senha-da-carla"), 0) << ReadFileBytes(folder_ / "host-serve-a/user.err");
  const std::string carla = test::LoginAt(addresses_[1], "carla", "senha-da-carla");
  ASSERT_EQ(now(addresses_[1], carla), "");
  ASSERT_EQ(UserCommand("del carla"), 0) << ReadFileBytes(folder_ / "host-serve-a/user.err");
  EXPECT_EQ(now(addresses_[1], carla), invalid);
  EXPECT_EQ(now(addresses_[0], admin), "");

  // Removed through one host by an administrator: refused by the other at once.
  ASSERT_EQ(UserCommand("add dora --group USUARIOS", "senha-da-dora"), 0) << ReadFileBytes(folder_ / "host-serve-a/user.err");
  const std::string dora = test::LoginAt(addresses_[1], "dora", "senha-da-dora");
  ASSERT_EQ(now(addresses_[1], dora), "");
  ASSERT_EQ(test::ErrorIn(addresses_[0], admin, "quillomar.users.excluirnome", {"NOME"},
                          {Variant("USER=dora;GROUP=root\\USUARIOS")}),
            "");
  // A host looks at the revocations once per interval: a call that interval
  // after the change finds it, whatever the load.
  std::this_thread::sleep_for(std::chrono::milliseconds(kRevocationLookInterval + 5));
  EXPECT_EQ(now(addresses_[1], dora), invalid);
  EXPECT_EQ(now(addresses_[0], admin), "");
}

}  // namespace
}  // namespace kuv
